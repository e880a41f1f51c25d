// Scripted message boxes for tests: sets the answers the next message boxes
// get and reads back what was asked.
#pragma once

#include <string>
#include <vector>

namespace corvane::test {

struct MessageEntry {
  std::string source;  // "TQMSG" or "PLAIN"
  int kind = 0;
  int buttons = 0;
  std::string text;
  int answer = 0;
  bool operator==(const MessageEntry&) const = default;
};

// Parses the message transcript at path (missing file: no entries).
std::vector<MessageEntry> ReadMessageTranscript(const std::string& path);

// RAII: points CORVANE_MSG_SCRIPT / CORVANE_MSG_TRANSCRIPT at files in dir
// (the machine root, or a temp folder of its own when dir is empty) and
// restores both variables on destruction.
class MessageScript {
 public:
  explicit MessageScript(const std::string& dir = std::string());
  ~MessageScript();
  MessageScript(const MessageScript&) = delete;
  MessageScript& operator=(const MessageScript&) = delete;

  // Replaces the script: the next message boxes answer these, in order.
  void answers(const std::vector<int>& answers);
  std::vector<MessageEntry> entries() const;
  // Texts of the entries, for the common check of what was said.
  std::vector<std::string> texts() const;
  void clear();  // forgets the transcript

  const std::string& scriptPath() const { return script_; }
  const std::string& transcriptPath() const { return transcript_; }

 private:
  std::string ownDir_;
  std::string script_;
  std::string transcript_;
  std::string oldScript_, oldTranscript_;
  bool hadScript_ = false, hadTranscript_ = false;
};

}  // namespace corvane::test
