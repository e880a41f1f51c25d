/*
 * Parses the message-box transcript into entries and, for one scope, owns the script and
 * transcript files that CORVANE_MSG_SCRIPT and CORVANE_MSG_TRANSCRIPT point to. The constructor
 * picks the folder, empties both files and only then sets the variables. The destructor puts back
 * the earlier values, or unsets them, and removes only a folder it made itself. entries() and
 * texts() reread the transcript on every call, so they see every box shown up to that moment.
 */
#include "tests/support/transcript.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/msgscript.h"

namespace corvane::test {

namespace fs = std::filesystem;

std::vector<MessageEntry> ReadMessageTranscript(const std::string& path) {
  std::vector<MessageEntry> out;
  std::ifstream in(path);
  std::string line;
  // If the file could not be opened, the first getline fails, so a missing transcript gives an
  // empty vector.
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // source|kind|buttons|text|answer: the text holds no raw '|'.
    std::vector<std::string> f;
    size_t pos = 0;
    // Splits at every '|'. For example, "TQMSG|1|4|Save?|6" gives five fields, and the last one is
    // taken after the loop.
    for (size_t bar; (bar = line.find('|', pos)) != std::string::npos; pos = bar + 1) f.push_back(line.substr(pos, bar - pos));
    f.push_back(line.substr(pos));
    // A raw '|' left in the text makes six fields, so the line is rejected instead of being
    // misread. Non-numeric numbers become 0 through atoi.
    if (f.size() != 5) throw std::runtime_error("bad transcript line: " + line);
    out.push_back({f[0], std::atoi(f[1].c_str()), std::atoi(f[2].c_str()), UnescapeTranscriptText(f[3]),
                   std::atoi(f[4].c_str())});
  }
  return out;
}

MessageScript::MessageScript(const std::string& dir) {
  std::string d = dir;
  if (d.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "corvane-msg-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so tmpl then holds the folder it
    // created.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    ownDir_ = d = tmpl;
  }
  script_ = d + "/msg-script.txt";
  transcript_ = d + "/msg-transcript.txt";
  // The earlier values are kept before they are overwritten, so the destructor can restore them.
  if (const char* v = std::getenv("CORVANE_MSG_SCRIPT")) hadScript_ = true, oldScript_ = v;
  if (const char* v = std::getenv("CORVANE_MSG_TRANSCRIPT")) hadTranscript_ = true, oldTranscript_ = v;
  // Both files are emptied before the variables point at them, so old content in a reused folder
  // is never read.
  answers({});
  clear();
  setenv("CORVANE_MSG_SCRIPT", script_.c_str(), 1);
  setenv("CORVANE_MSG_TRANSCRIPT", transcript_.c_str(), 1);
}

MessageScript::~MessageScript() {
  if (hadScript_) setenv("CORVANE_MSG_SCRIPT", oldScript_.c_str(), 1);
  else unsetenv("CORVANE_MSG_SCRIPT");
  if (hadTranscript_) setenv("CORVANE_MSG_TRANSCRIPT", oldTranscript_.c_str(), 1);
  else unsetenv("CORVANE_MSG_TRANSCRIPT");
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing, and a caller's own folder is left
  // alone.
  if (!ownDir_.empty()) fs::remove_all(ownDir_, ec);
}

void MessageScript::answers(const std::vector<int>& answers) {
  std::ofstream out(script_, std::ios::trunc);
  for (int a : answers) out << a << '\n';
  out.close();
  std::error_code ec;
  // A missing ".pos" file is not an error here.
  fs::remove(script_ + ".pos", ec);
}

std::vector<MessageEntry> MessageScript::entries() const { return ReadMessageTranscript(transcript_); }

std::vector<std::string> MessageScript::texts() const {
  std::vector<std::string> out;
  for (const auto& e : entries()) out.push_back(e.text);
  return out;
}

// The temporary stream creates or truncates the file and closes it at the end of the statement.
void MessageScript::clear() { std::ofstream(transcript_, std::ios::trunc); }

}  // namespace corvane::test
