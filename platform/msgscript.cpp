/*
 * Answers message boxes without showing them and records each one. ScriptedMessage takes the
 * transcript's exclusive lock, starts from the default answer for the buttons, and lets
 * NextScriptAnswer replace it with the next scripted line. It then appends one escaped record and
 * unlocks. The script's read position lives in a separate ".pos" file under its own lock, so
 * several processes share one sequence of answers.
 */
#include "platform/msgscript.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace corvane {

namespace {

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// A write can be partial or interrupted, so it loops until every byte is out and gives up on any
// other error.
bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string out;
  char buf[512];
  ::lseek(fd, 0, SEEK_SET);
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Answers of the script, blank lines skipped.
std::vector<int> ReadScript(const char* path) {
  std::vector<int> answers;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos) continue;
    // A line whose first non-blank text is not a number reads as 0 through atoi.
    answers.push_back(std::atoi(line.c_str() + b));
  }
  return answers;
}

// Takes the next answer of the script, advancing "<script>.pos". The caller
// holds the transcript lock, which orders every scripted call.
bool NextScriptAnswer(const char* script, int* answer) {
  // The script is reread on every call, so it can be edited between answers; only the count of
  // used answers persists.
  std::vector<int> answers = ReadScript(script);
  std::string posPath = std::string(script) + ".pos";
  int fd = ::open(posPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::flock(fd, LOCK_EX);
  // A new, empty .pos file reads as 0 answers used.
  size_t used = static_cast<size_t>(std::strtoull(ReadAll(fd).c_str(), nullptr, 10));
  bool got = false;
  if (used < answers.size()) {
    *answer = answers[used];
    got = true;
    std::string next = std::to_string(used + 1) + "\n";
    // The count is rewritten from offset 0. For example, used 2 hands out the third answer and
    // stores "3".
    if (::ftruncate(fd, 0) == 0) {
      ::lseek(fd, 0, SEEK_SET);
      WriteAll(fd, next);
    }
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return got;
}

}  // namespace

// For example, buttons 1 gives 1, buttons 3 or 4 give 6, and any other nonzero value also gives 1.
int DefaultMessageAnswer(int buttons) {
  switch (buttons) {
    case 0: return 0;
    case 3:
    case 4: return 6;
    default: return 1;
  }
}

std::string EscapeTranscriptText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '|': out += "\\p"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnescapeTranscriptText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone trailing backslash, and a backslash before any other character, are kept as written.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char n = text[++i];
    switch (n) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'p': out += '|'; break;
      default: out += '\\'; out += n;
    }
  }
  return out;
}

bool MessagesScripted() { return Env("CORVANE_MSG_TRANSCRIPT") != nullptr; }

bool ScriptedMessage(const char* source, int kind, int buttons, const char* text, int* answer) {
  const char* transcript = Env("CORVANE_MSG_TRANSCRIPT");
  if (!transcript) return false;
  int fd = ::open(transcript, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  // Held across answer and record so that concurrent callers (threads or
  // processes) get answers in the order of their transcript lines.
  if (fd >= 0) ::flock(fd, LOCK_EX);
  int a = DefaultMessageAnswer(buttons);
  if (buttons != 0) {
    if (const char* script = Env("CORVANE_MSG_SCRIPT")) NextScriptAnswer(script, &a);
  }
  std::ostringstream line;
  // For example, source PLAIN, kind 0, buttons 1 and text "a|b" with no script record
  // "PLAIN|0|1|a\pb|1".
  line << (source ? source : "") << '|' << kind << '|' << buttons << '|'
       << EscapeTranscriptText(text ? text : "") << '|' << a << '\n';
  // If the transcript cannot be opened, the answer is still given and true is returned. Only the
  // record is lost, with a note on stderr.
  if (fd >= 0) {
    WriteAll(fd, line.str());
    ::flock(fd, LOCK_UN);
    ::close(fd);
  } else {
    std::fprintf(stderr, "message transcript %s: cannot open\n", transcript);
  }
  if (answer) *answer = a;
  return true;
}

}  // namespace corvane
