#include "platform/netenum.h"

#include <ifaddrs.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "platform/path.h"

namespace {

struct Node {
  std::string name;
  bool server = false;
  std::vector<std::unique_ptr<Node>> children;
};

struct Network {
  Node top;
  std::vector<std::string> addresses;
  bool present = false;
};

Network ReadNetwork() {
  Network net;
  std::ifstream in(corvane::MachineRoot() + "/network.txt");
  if (!in) return net;
  net.present = true;
  std::vector<Node*> stack{&net.top};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    std::string text = line.substr(indent);
    if (text.rfind("address ", 0) == 0) {
      net.addresses.push_back(text.substr(8));
      continue;
    }
    const size_t level = indent / 2 + 1;
    while (stack.size() > level) stack.pop_back();
    auto node = std::make_unique<Node>();
    node->server = text.rfind("\\\\", 0) == 0;
    node->name = text;
    Node* raw = node.get();
    stack.back()->children.push_back(std::move(node));
    if (stack.size() == level) stack.push_back(raw);
  }
  return net;
}

const Node* FindContainer(const Node& from, const std::string& name) {
  for (const auto& c : from.children) {
    if (!c->server && c->name == name) return c.get();
    if (const Node* n = FindContainer(*c, name)) return n;
  }
  return nullptr;
}

struct Enumeration {
  std::vector<std::pair<std::string, bool>> entries;  // name, server
  size_t next = 0;
};

}  // namespace

DWORD WNetOpenEnumA(DWORD, DWORD, DWORD, LPNETRESOURCEA container, HANDLE* enumHandle) {
  if (!enumHandle) return ERROR_INVALID_PARAMETER;
  const Network net = ReadNetwork();
  const Node* from = &net.top;
  if (container) {
    from = container->lpRemoteName ? FindContainer(net.top, container->lpRemoteName) : nullptr;
    if (!from) return ERROR_INVALID_PARAMETER;
  }
  auto* e = new Enumeration;
  for (const auto& c : from->children) e->entries.emplace_back(c->name, c->server);
  *enumHandle = reinterpret_cast<HANDLE>(e);
  return NO_ERROR;
}

DWORD WNetEnumResourceA(HANDLE enumHandle, LPDWORD count, LPVOID buffer, LPDWORD bufferSize) {
  auto* e = reinterpret_cast<Enumeration*>(enumHandle);
  if (!e || !count || !buffer || !bufferSize) return ERROR_INVALID_PARAMETER;
  if (e->next >= e->entries.size()) {
    *count = 0;
    return ERROR_NO_MORE_ITEMS;
  }
  const DWORD want = *count;
  char* base = static_cast<char*>(buffer);
  // Texts are packed from the end of the buffer down, the array from the top.
  size_t textEnd = *bufferSize;
  DWORD n = 0;
  while (e->next < e->entries.size() && (want == static_cast<DWORD>(-1) || n < want)) {
    const auto& [name, server] = e->entries[e->next];
    const size_t arrayEnd = (n + 1) * sizeof(NETRESOURCEA);
    if (arrayEnd + name.size() + 1 > textEnd) break;
    textEnd -= name.size() + 1;
    std::memcpy(base + textEnd, name.c_str(), name.size() + 1);
    NETRESOURCEA r = {};
    r.dwScope = RESOURCE_GLOBALNET;
    r.dwType = RESOURCETYPE_ANY;
    r.dwDisplayType = server ? RESOURCEDISPLAYTYPE_SERVER : RESOURCEDISPLAYTYPE_DOMAIN;
    r.dwUsage = server ? RESOURCEUSAGE_CONTAINER : RESOURCEUSAGE_CONTAINER;
    r.lpRemoteName = base + textEnd;
    std::memcpy(base + n * sizeof(NETRESOURCEA), &r, sizeof r);
    ++n;
    ++e->next;
  }
  if (n == 0) {
    *bufferSize = static_cast<DWORD>(sizeof(NETRESOURCEA) + e->entries[e->next].first.size() + 1);
    return ERROR_MORE_DATA;
  }
  *count = n;
  return NO_ERROR;
}

DWORD WNetCloseEnum(HANDLE enumHandle) {
  delete reinterpret_cast<Enumeration*>(enumHandle);
  return NO_ERROR;
}

namespace corvane {

std::vector<std::string> OwnIpv4Addresses() {
  Network net = ReadNetwork();
  if (net.present) return net.addresses;
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN];
    const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) out.push_back(text);
  }
  ::freeifaddrs(list);
  return out;
}

}  // namespace corvane
