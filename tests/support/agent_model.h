// A small model of the client PCs' agents, for tests and the demo.
//
// It listens on the agent port (UDP 23838) of every client's own 127.x.y.z
// address (a client is a "ClientUPDH\<key>.ini" of the data folder, its
// address the "IP" of section "Status"). On "GSUI" to a client's address it
// waits the PC's delay (200 ms unless set), then does what an agent does:
// reads section "data" of the PC's settings file
// ("<installation folder>\QKUPDATE\CMSET\<key>.bin"), answers every request
// key it has a handler for (the handler writes the answer file into the data
// folder, under a temporary name then renamed) and removes that key from the
// file; then, as the update server does when an agent has fetched its
// settings, it stamps "LastSettingsAckDate" into the console's copy
// ("TQLastSettings\<key>.bin", when that exists) and rewrites the PC's status
// file so the console's watcher looks again. Other datagrams ("STATUS", ...)
// go to the datagram handler of their first word, whose reply is sent after
// the same delay from the client's address to the console reply port
// (24606).
//
// Each PC can be slow or late (a longer delay), silent (hears, never
// answers, leaves its request keys), or answer garbage or half of each
// answer file and reply.
//
// Extending it: the answers of each group of requests live in a file of
// their own in tests/support, as functions that register handlers, called
// from AddStandardAgentHandlers (agent_handlers.cpp) so that every model
// (tests and corvane-fake-agent) knows them:
//
//   void AddDirectoryHandlers(FakeAgentModel& model) {
//     model.AddHandler("Dir", [](const AgentContext& pc) {
//       return pc.writeAnswer("TQDIR\\" + pc.key + ".dir", "...");  // true: key cleared
//     });
//   }
//   model.AddDatagramHandler("REMOTE", [](const AgentContext& pc) {
//     return std::optional<std::string>("REMOTE");  // nullopt: no reply
//   });
//
// The answer formats are those the agents write, not what the console's
// readers happen to accept.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::test {

struct PcBehaviour {
  enum class Answer {
    Whole,    // answers as it should
    Silent,   // hears every datagram, answers none, leaves its requests
    Garbage,  // every answer file and reply is bytes of no format
    Half,     // every answer file and reply is cut to its first half
  };
  int delayMs = 200;  // from the datagram to the answer
  Answer answer = Answer::Whole;

  static PcBehaviour Late(int delayMs) { return {delayMs, Answer::Whole}; }
  static PcBehaviour Silent() { return {0, Answer::Silent}; }
};

// One PC answering one request or datagram; what a handler sees.
struct AgentContext {
  std::string key;    // key number (the status file's title)
  std::string ip;     // its 127.x.y.z address
  std::string host;   // "Host" of its status file, "-" when missing
  std::string request;  // the request key as the file spells it, or the datagram's first word
  std::string value;    // the request's value, or the whole datagram
  std::vector<std::pair<std::string, std::string>> data;  // section "data" as read, in file order
  std::string dataFolder;     // Windows path: "C:\ProgramData\Halvorn"
  std::string installFolder;  // Windows path as "QKPATH" holds it
  PcBehaviour behaviour;

  // A key of section "data" (without regard to case), or def.
  std::string dataValue(const std::string& name, const std::string& def = "") const;
  // A key of an INI file of this machine (Windows path), read as the
  // console reads it.
  static std::string Ini(const std::string& winPath, const char* section, const char* name,
                         const char* def = "-");
  // Windows path of a file under the data folder.
  std::string dataPath(const std::string& relPath) const { return dataFolder + "\\" + relPath; }
  // Writes bytes as relPath under the data folder ("TQDIR\<key>.dir"),
  // making folders, under a temporary name then renamed, damaged as the PC's
  // behaviour says. Refuses (false) a path that would leave the data folder
  // (a drive, "..", an empty component).
  bool writeAnswer(const std::string& relPath, const std::string& bytes) const;
};

// true: the request is answered and its key is removed from the file.
using RequestHandler = std::function<bool(const AgentContext&)>;
// The reply to send to the console reply port, or nothing.
using DatagramHandler = std::function<std::optional<std::string>(const AgentContext&)>;

struct AgentModelOptions {
  std::string dataDir = "C:\\ProgramData\\Halvorn";
  std::string installDir;  // empty: "QKPATH" of the registry (else "C:\Program Files\Halvorn\")
  int agentPort = 23838;
  int consolePort = 24606;
  bool acknowledgeSettings = true;
  bool standardHandlers = true;  // AddStandardAgentHandlers
};

class FakeAgentModel {
 public:
  // Finds the clients of the current machine root and listens on their
  // addresses. Throws when an address cannot be bound.
  explicit FakeAgentModel(AgentModelOptions options = {});
  ~FakeAgentModel();
  FakeAgentModel(const FakeAgentModel&) = delete;
  FakeAgentModel& operator=(const FakeAgentModel&) = delete;

  // Handlers by request key or datagram word, matched without regard to
  // case; a later one for the same name replaces the earlier.
  void AddHandler(const std::string& requestKey, RequestHandler handler);
  void AddDatagramHandler(const std::string& word, DatagramHandler handler);

  // Behaviour of one PC (by key number or address) or of every PC without
  // its own.
  void setBehaviour(const std::string& keyOrIp, PcBehaviour behaviour);
  void setDefaultBehaviour(PcBehaviour behaviour);

  // Looks for new clients and listens on their addresses; returns how many
  // clients there are.
  size_t refresh();
  std::vector<std::string> addresses() const;

  // What the model did, in order: "recv <ip> <text>", "answer <key>
  // <request>", "unanswered <key> <request>", "reply <ip> <word>",
  // "fetched <key>", "silent <ip> <text>", "unknown <ip> <text>".
  std::vector<std::string> events() const;
  // Waits until an event equal to text has happened; false on time-out.
  bool waitForEvent(const std::string& text, int timeoutMs = 5000) const;

 private:
  struct Client {
    std::string key, ip, host;
  };
  struct Job {
    std::chrono::steady_clock::time_point due;
    std::function<void()> run;
  };
  void receive();
  void work();
  void schedule(int delayMs, std::function<void()> run);
  void event(std::string text);
  void onDatagram(const std::string& ip, const std::string& text);
  void fetchSettings(const Client& pc, PcBehaviour b);
  AgentContext context(const Client& pc, PcBehaviour b) const;
  PcBehaviour behaviourOf(const Client& pc) const;

  AgentModelOptions options_;
  std::string installDir_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::map<std::string, Client> clients_;  // by address
  std::vector<std::pair<int, std::string>> sockets_;  // fd, address
  std::map<std::string, RequestHandler> requestHandlers_;    // upper-cased name
  std::map<std::string, DatagramHandler> datagramHandlers_;  // upper-cased word
  std::map<std::string, PcBehaviour> behaviours_;            // key or address
  PcBehaviour default_;
  std::vector<std::string> events_;
  std::vector<Job> jobs_;
  std::atomic<bool> stop_{false};
  std::thread receiver_, worker_;
};

// The agent's result of an order of the commands dialog, "WORD$field$<id>L",
// in its row of the command database (StatusId, StatusString, the time as
// ResultRecdDate), as the result writers fill it. False when the order
// names no row.
bool RecordCommandResult(const AgentContext& pc, const std::string& order, int statusId,
                         const std::string& statusText);

// Every handler of the requests the model knows (agent_handlers.cpp).
void AddStandardAgentHandlers(FakeAgentModel& model);

}  // namespace corvane::test
