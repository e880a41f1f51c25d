/*
 * Runs fake client agents on loopback addresses. The constructor registers handlers, scans the
 * data folder's ClientUPDH *.ini files for clients, binds one UDP socket per address, and then
 * starts a receiver thread that polls those sockets and a worker thread that runs delayed jobs.
 * Each datagram is matched to a client by address and checked against that PC's behaviour. It then
 * becomes either a settings fetch ("GSUI") or a job that runs the handler for its first word and
 * sends the reply. The client, handler and behaviour maps, the socket list, the job queue and the
 * event log are shared under mu_, and cv_ wakes both event waiters and the worker. Handlers run on
 * the worker with the lock released.
 */
#include "tests/support/agent_model.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/timeutil.h"
#include "tests/support/fake_agent.h"

namespace corvane::test {

namespace {

// Handler and behaviour names are stored upper-cased, so "Dir" and "DIR" land on one entry and
// lookups ignore case.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsLoopback(const std::string& ip) {
  in_addr a{};
  return inet_pton(AF_INET, ip.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

// A component of a relative path that stays where it is put.
bool SafeRelative(const std::string& rel) {
  // An empty path, or a colon anywhere (as in a drive), is refused outright.
  if (rel.empty() || rel.find(':') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t sep = rel.find_first_of("\\/", start);
    std::string part = rel.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    // Each component between separators must be a real name: "TQDIR\K.dir" passes, but a doubled
    // separator, a trailing separator or "..\x" yields an empty or dot component and fails.
    if (part.empty() || part == "." || part == "..") return false;
    if (sep == std::string::npos) return true;
    start = sep + 1;
  }
}

std::string Damage(const std::string& bytes, PcBehaviour::Answer answer) {
  switch (answer) {
    // A 10-byte answer keeps its first 5 bytes; a 1-byte answer becomes empty.
    case PcBehaviour::Answer::Half: return bytes.substr(0, bytes.size() / 2);
    case PcBehaviour::Answer::Garbage: {
      // No line ends, separators or text a reader could take for fields.
      std::string junk;
      // At least 16 bytes, so even an empty answer turns into junk; every byte lies in 0x80..0xFE,
      // outside ASCII.
      const size_t n = std::max<size_t>(bytes.size(), 16);
      for (size_t i = 0; i < n; ++i) junk += static_cast<char>(0x80 + (i * 37) % 0x7F);
      return junk;
    }
    default: return bytes;
  }
}

// Whole file replaced in one step: written beside it, then renamed.
bool ReplaceFile(const std::string& host, const std::string& bytes) {
  // Parent folders are made first; if that fails, opening the temporary file below fails and false
  // is returned.
  corvane::MakeHostDirs(corvane::HostParent(host));
  const std::string temp = host + ".part";
  {
    // The inner scope closes the stream before the rename, so the whole content is on disk under
    // the temporary name when it takes the real one.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  // On a failed rename the temporary file is removed, so no stray ".part" stays beside the answer.
  if (std::rename(temp.c_str(), host.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// An empty registry value counts as missing and falls back to the default install folder.
std::string InstallFolderFromRegistry() {
  char value[1024] = {0};
  DWORD type = 0, size = sizeof value;
  if (SHGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirelund\\Halvorn\\Config", "QKPATH", &type, value, &size) ==
          ERROR_SUCCESS &&
      value[0])
    return value;
  return "C:\\Program Files\\Halvorn\\";
}

}  // namespace

std::string AgentContext::dataValue(const std::string& name, const std::string& def) const {
  // Compared without regard to case; when the section names a key twice, the first entry wins.
  for (const auto& [k, v] : data)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return def;
}

// A missing file, section or key gives def ("-" by default); values longer than the 4096-byte
// buffer come back cut.
std::string AgentContext::Ini(const std::string& winPath, const char* section, const char* name, const char* def) {
  char buf[4096] = {0};
  GetPrivateProfileStringA(section, name, def, buf, sizeof buf, winPath.c_str());
  return buf;
}

bool AgentContext::writeAnswer(const std::string& relPath, const std::string& bytes) const {
  // A refused path returns false, which handlers pass on, so the request key stays in the settings
  // file for the next fetch.
  if (!SafeRelative(relPath)) return false;
  return ReplaceFile(corvane::MapPath(dataPath(relPath)), Damage(bytes, behaviour.answer));
}

// options_ is declared before installDir_, so it is already moved in when installDir_ reads it.
FakeAgentModel::FakeAgentModel(AgentModelOptions options)
    : options_(std::move(options)),
      installDir_(options_.installDir.empty() ? InstallFolderFromRegistry() : options_.installDir) {
  // Handlers are registered and sockets bound before either thread starts, so a bind failure
  // throws while no thread exists yet.
  if (options_.standardHandlers) AddStandardAgentHandlers(*this);
  refresh();
  receiver_ = std::thread([this] { receive(); });
  worker_ = std::thread([this] { work(); });
}

FakeAgentModel::~FakeAgentModel() {
  // Both threads are woken and joined before the sockets are closed, so the receiver never polls a
  // closed descriptor.
  stop_ = true;
  cv_.notify_all();
  receiver_.join();
  worker_.join();
  for (auto& s : sockets_) ::close(s.first);
}

void FakeAgentModel::AddHandler(const std::string& requestKey, RequestHandler handler) {
  std::lock_guard<std::mutex> l(mu_);
  requestHandlers_[Upper(requestKey)] = std::move(handler);
}

void FakeAgentModel::AddDatagramHandler(const std::string& word, DatagramHandler handler) {
  std::lock_guard<std::mutex> l(mu_);
  datagramHandlers_[Upper(word)] = std::move(handler);
}

void FakeAgentModel::setBehaviour(const std::string& keyOrIp, PcBehaviour behaviour) {
  std::lock_guard<std::mutex> l(mu_);
  behaviours_[Upper(keyOrIp)] = behaviour;
}

void FakeAgentModel::setDefaultBehaviour(PcBehaviour behaviour) {
  std::lock_guard<std::mutex> l(mu_);
  default_ = behaviour;
}

// The folder is scanned without the lock; only the merge into clients_ and sockets_ holds it.
size_t FakeAgentModel::refresh() {
  std::map<std::string, Client> found;
  std::map<std::string, FILETIME> newest;
  WIN32_FIND_DATAA fd;
  const std::string pattern = options_.dataDir + "\\ClientUPDH\\*.ini";
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::string name = fd.cFileName;
      const size_t dot = name.rfind('.');
      Client c;
      // The key is the file name up to its last dot: "A12.ini" gives "A12".
      c.key = dot == std::string::npos ? name : name.substr(0, dot);
      const std::string file = options_.dataDir + "\\ClientUPDH\\" + name;
      c.ip = AgentContext::Ini(file, "Status", "IP");
      c.host = AgentContext::Ini(file, "Status", "Host");
      if (!IsLoopback(c.ip)) continue;
      // Two files naming one address: the one written last speaks for it.
      auto it = newest.find(c.ip);
      // A file older than one already seen for the same address is skipped; on equal write times
      // the later-listed file replaces the earlier.
      if (it != newest.end() && CompareFileTime(&it->second, &fd.ftLastWriteTime) > 0) continue;
      newest[c.ip] = fd.ftLastWriteTime;
      found[c.ip] = c;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }

  std::lock_guard<std::mutex> l(mu_);
  for (const auto& [ip, c] : found) {
    // Only an address not yet in clients_ gets a socket, so repeated refreshes never bind an
    // address twice.
    if (clients_.count(ip) == 0) {
      int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      if (s < 0) throw std::runtime_error("fake agent model: socket");
      int on = 1;
      ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(options_.agentPort));
      inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
      // A bind failure closes the new socket and throws; sockets bound earlier in this loop stay
      // in sockets_.
      if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::string err = std::strerror(errno);
        ::close(s);
        throw std::runtime_error("fake agent model: bind " + ip + ": " + err);
      }
      sockets_.emplace_back(s, ip);
    }
  }
  // A client whose address moved keeps its old socket; it hears nothing.
  for (const auto& [ip, c] : found) clients_[ip] = c;
  // The count of all clients known, not only those found now; a client whose file has vanished is
  // kept.
  return clients_.size();
}

std::vector<std::string> FakeAgentModel::addresses() const {
  std::lock_guard<std::mutex> l(mu_);
  std::vector<std::string> out;
  for (const auto& s : sockets_) out.push_back(s.second);
  return out;
}

std::vector<std::string> FakeAgentModel::events() const {
  std::lock_guard<std::mutex> l(mu_);
  return events_;
}

// Searches every event since the model started, so an event logged before the call makes this
// return true at once.
bool FakeAgentModel::waitForEvent(const std::string& text, int timeoutMs) const {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs),
                      [&] { return std::find(events_.begin(), events_.end(), text) != events_.end(); });
}

void FakeAgentModel::event(std::string text) {
  {
    std::lock_guard<std::mutex> l(mu_);
    events_.push_back(std::move(text));
  }
  cv_.notify_all();
}

void FakeAgentModel::schedule(int delayMs, std::function<void()> run) {
  {
    std::lock_guard<std::mutex> l(mu_);
    // A negative delay is clamped to zero, so the job runs as soon as the worker looks.
    jobs_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(delayMs, 0)),
                     std::move(run)});
  }
  cv_.notify_all();
}

void FakeAgentModel::work() {
  std::unique_lock<std::mutex> l(mu_);
  while (!stop_) {
    if (jobs_.empty()) {
      // Wakes at least every 50 ms, so a stop is seen even when no job is ever scheduled.
      cv_.wait_for(l, std::chrono::milliseconds(50));
      continue;
    }
    // The earliest due first; equal times in the order they came.
    auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) { return a.due < b.due; });
    if (next->due > std::chrono::steady_clock::now()) {
      // A copy: a job scheduled during the wait may move the vector, and the
      // wait reads its deadline again when it wakes.
      const std::chrono::steady_clock::time_point until =
          std::min(next->due, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
      cv_.wait_until(l, until);
      continue;
    }
    // The job leaves the queue before it runs, and the lock is released while it runs, so a job
    // may call schedule or event without deadlock.
    std::function<void()> run = std::move(next->run);
    jobs_.erase(next);
    l.unlock();
    run();
    l.lock();
  }
}

void FakeAgentModel::receive() {
  std::vector<char> buf(65536);
  while (!stop_) {
    // The socket list is copied each round, so sockets added by refresh are polled within about 20
    // ms.
    std::vector<pollfd> fds;
    std::vector<std::string> ips;
    {
      std::lock_guard<std::mutex> l(mu_);
      for (const auto& s : sockets_) {
        fds.push_back({s.first, POLLIN, 0});
        ips.push_back(s.second);
      }
    }
    if (fds.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    // The 20 ms time-out bounds how long a stop waits; errors and time-outs both just loop.
    if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      // MSG_DONTWAIT keeps a spurious readiness from blocking the thread; a datagram longer than
      // the 64 KiB buffer is cut.
      ssize_t n = ::recv(fds[i].fd, buf.data(), buf.size(), MSG_DONTWAIT);
      if (n < 0) continue;
      onDatagram(ips[i], std::string(buf.data(), static_cast<size_t>(n)));
    }
  }
}

// Called with mu_ held. A behaviour set for the key number wins over one set for the address; with
// neither, the default applies.
PcBehaviour FakeAgentModel::behaviourOf(const Client& pc) const {
  auto it = behaviours_.find(Upper(pc.key));
  if (it == behaviours_.end()) it = behaviours_.find(pc.ip);
  return it == behaviours_.end() ? default_ : it->second;
}

AgentContext FakeAgentModel::context(const Client& pc, PcBehaviour b) const {
  AgentContext ctx;
  ctx.key = pc.key;
  ctx.ip = pc.ip;
  ctx.host = pc.host;
  ctx.dataFolder = options_.dataDir;
  ctx.installFolder = installDir_;
  ctx.behaviour = b;
  return ctx;
}

void FakeAgentModel::onDatagram(const std::string& ip, const std::string& text) {
  Client pc;
  PcBehaviour b;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = clients_.find(ip);
    if (it == clients_.end()) {
      // events_ is pushed directly because mu_ is already held; calling event here would lock it a
      // second time.
      events_.push_back("unknown " + ip + " " + text);
      cv_.notify_all();
      return;
    }
    pc = it->second;
    b = behaviourOf(pc);
  }
  event("recv " + ip + " " + text);
  // A silent PC logs both "recv" and "silent" and schedules nothing, so its request keys stay in
  // the settings file.
  if (b.answer == PcBehaviour::Answer::Silent) {
    event("silent " + ip + " " + text);
    return;
  }
  // Only the exact text "GSUI" starts a fetch; "GSUI x" would be looked up as a datagram word
  // instead.
  if (text == "GSUI") {
    schedule(b.delayMs, [this, pc, b] { fetchSettings(pc, b); });
    return;
  }
  // The word is the text up to the first space: "REMOTE 1" uses the "REMOTE" handler, with the
  // whole text as its value.
  const std::string word = text.substr(0, text.find(' '));
  DatagramHandler handler;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = datagramHandlers_.find(Upper(word));
    if (it != datagramHandlers_.end()) handler = it->second;
  }
  // A word with no handler is dropped after its "recv" event, with no reply and no further event.
  if (!handler) return;
  // The handler is copied into the job, so replacing it later does not change a reply already
  // scheduled.
  schedule(b.delayMs, [this, pc, b, word, text, handler] {
    AgentContext ctx = context(pc, b);
    ctx.request = word;
    ctx.value = text;
    std::optional<std::string> reply = handler(ctx);
    if (!reply) return;
    try {
      // The reply is damaged like answer files: a Half PC sends only the first half of it.
      FakeAgent::replyFrom(pc.ip.c_str(), Damage(*reply, b.answer), options_.consolePort);
      event("reply " + pc.ip + " " + word);
    } catch (const std::exception& e) {
      event(std::string("reply failed ") + pc.ip + " " + e.what());
    }
  });
}

void FakeAgentModel::fetchSettings(const Client& pc, PcBehaviour b) {
  const std::string settings = installDir_ + "\\QKUPDATE\\CMSET\\" + pc.key + ".bin";
  // A 1 MiB buffer; a larger section comes back cut.
  std::vector<char> buf(1 << 20);
  const DWORD n = GetPrivateProfileSectionA("data", buf.data(), static_cast<DWORD>(buf.size()), settings.c_str());
  AgentContext ctx = context(pc, b);
  // The section is a run of NUL-terminated "key=value" strings ended by an empty one; entries
  // without '=' are dropped.
  for (const char* p = buf.data(); p < buf.data() + n && *p; p += std::strlen(p) + 1) {
    const char* eq = std::strchr(p, '=');
    if (eq) ctx.data.emplace_back(std::string(p, eq), std::string(eq + 1));
  }
  for (const auto& [name, value] : ctx.data) {
    RequestHandler handler;
    {
      std::lock_guard<std::mutex> l(mu_);
      auto it = requestHandlers_.find(Upper(name));
      if (it != requestHandlers_.end()) handler = it->second;
    }
    if (!handler) continue;
    // Each handler gets its own copy, carrying the whole section in data plus its own request and
    // value.
    AgentContext one = ctx;
    one.request = name;
    one.value = value;
    if (handler(one)) {
      // A null value deletes the key, so only answered requests leave the file; an unanswered one
      // is tried again at the next "GSUI".
      WritePrivateProfileStringA("data", name.c_str(), nullptr, settings.c_str());
      event("answer " + pc.key + " " + name);
    } else {
      event("unanswered " + pc.key + " " + name);
    }
  }
  if (options_.acknowledgeSettings) {
    // The update server's part: the settings were fetched now.
    const std::string copy = options_.dataDir + "\\TQLastSettings\\" + pc.key + ".bin";
    // The stamp goes only into a copy that already exists; none is created.
    if (PathFileExistsA(copy.c_str())) {
      SYSTEMTIME st;
      GetLocalTime(&st);
      char stamp[64];
      // Local time as "YYYY-MM-DD hh:mm:ss", every field after the year padded to two digits.
      std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                    st.wMinute, st.wSecond);
      WritePrivateProfileStringA("data", "LastSettingsAckDate", stamp, copy.c_str());
    }
    // The agent reports its new state: the status file is written anew.
    const std::string stat = corvane::MapPath(options_.dataDir + "\\TQSTATUS\\" + pc.key + ".stat");
    std::ifstream in(stat, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      in.close();
      // The same bytes are written back through a temporary file and a rename; a missing status
      // file stays missing.
      ReplaceFile(stat, text.str());
    }
  }
  // Logged after every request and the acknowledgement, so a wait on "fetched <key>" sees all of
  // one fetch's effects.
  event("fetched " + pc.key);
}

}  // namespace corvane::test
