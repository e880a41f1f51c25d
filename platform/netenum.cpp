/*
 * Rebuilds the neighbourhood tree from network.txt on every call and serves it through the WNet
 * enumeration calls. WNetOpenEnumA picks a container and copies its children, with their names and
 * places, into an Enumeration that serves as the handle. WNetEnumResourceA packs batches of these
 * into the caller's buffer until WNetCloseEnum deletes it. A place is the chain of child indexes
 * ("0.2.1") from the top to an entry, and it returns to WNetOpenEnumA in lpProvider.
 */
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
  // stack holds the chain of open entries, with the top at index 0.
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
    // For example, "WG" at indent 0 goes under the top and is pushed, and "  \\PC" at indent 2
    // then goes under WG. An entry indented further than one level past the chain hangs under the
    // deepest entry but is not pushed. Odd indents round down, so 3 acts as 2.
    if (stack.size() == level) stack.push_back(raw);
  }
  return net;
}

// The first container of that name, depth first, and its place ("0.2.").
const Node* FindContainer(const Node& from, const std::string& name, std::string* place) {
  for (size_t k = 0; k < from.children.size(); ++k) {
    const Node& c = *from.children[k];
    const size_t was = place->size();
    *place += std::to_string(k) + ".";
    if (!c.server && c.name == name) return &c;
    if (const Node* n = FindContainer(c, name, place)) return n;
    place->resize(was);
  }
  return nullptr;
}

// An entry's place in the file: its child index at every level, "0.2.1".
// Names repeat at different depths (a "WORKGROUP" under two networks, a
// container holding its namesake), so a container is found by its place.
const Node* FindPlace(const Node& top, const std::string& place) {
  const Node* at = &top;
  size_t i = 0;
  while (i < place.size()) {
    size_t end = place.find('.', i);
    if (end == std::string::npos) end = place.size();
    // Each index must be 1 to 9 digits. An empty segment, as in "0..1", or a non-digit rejects the
    // place.
    if (end == i || end - i > 9) return nullptr;
    size_t index = 0;
    for (size_t k = i; k < end; ++k) {
      if (place[k] < '0' || place[k] > '9') return nullptr;
      index = index * 10 + static_cast<size_t>(place[k] - '0');
    }
    if (index >= at->children.size()) return nullptr;
    at = at->children[index].get();
    i = end + 1;
  }
  return at == &top ? nullptr : at;
}

struct Item {
  std::string name, place;
  bool server = false;
};

struct Enumeration {
  std::vector<Item> entries;
  size_t next = 0;
};

}  // namespace

DWORD WNetOpenEnumA(DWORD, DWORD, DWORD, LPNETRESOURCEA container, HANDLE* enumHandle) {
  if (!enumHandle) return ERROR_INVALID_PARAMETER;
  const Network net = ReadNetwork();
  const Node* from = &net.top;
  std::string place;
  if (container) {
    if (!container->lpRemoteName) return ERROR_INVALID_PARAMETER;
    // An entry handed back as this enumeration gave it carries its place;
    // one built by hand is looked for by name.
    from = container->lpProvider ? FindPlace(net.top, container->lpProvider) : nullptr;
    // A place that names a server, or an entry of another name, is ignored, and the name is
    // searched for instead.
    if (from && (from->server || from->name != container->lpRemoteName)) from = nullptr;
    if (from) {
      place = std::string(container->lpProvider) + ".";
    } else {
      from = FindContainer(net.top, container->lpRemoteName, &place);
      if (!from) return ERROR_INVALID_PARAMETER;
    }
  }
  auto* e = new Enumeration;
  // Entries are copied here, so later changes to network.txt do not affect this enumeration.
  for (size_t k = 0; k < from->children.size(); ++k)
    e->entries.push_back({from->children[k]->name, place + std::to_string(k), from->children[k]->server});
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
    const Item& item = e->entries[e->next];
    // With record size S and a buffer of B bytes, a first entry "WG" with place "0" needs S bytes
    // at the top and 5 at the end ("WG\0" and "0\0"). It fits when S + 5 <= B.
    const size_t arrayEnd = (n + 1) * sizeof(NETRESOURCEA);
    const size_t texts = item.name.size() + 1 + item.place.size() + 1;
    if (arrayEnd + texts > textEnd) break;
    textEnd -= texts;
    char* name = base + textEnd;
    char* place = name + item.name.size() + 1;
    std::memcpy(name, item.name.c_str(), item.name.size() + 1);
    std::memcpy(place, item.place.c_str(), item.place.size() + 1);
    NETRESOURCEA r = {};
    r.dwScope = RESOURCE_GLOBALNET;
    r.dwType = RESOURCETYPE_ANY;
    r.dwDisplayType = item.server ? RESOURCEDISPLAYTYPE_SERVER : RESOURCEDISPLAYTYPE_DOMAIN;
    r.dwUsage = RESOURCEUSAGE_CONTAINER;
    r.lpRemoteName = name;
    r.lpProvider = place;
    std::memcpy(base + n * sizeof(NETRESOURCEA), &r, sizeof r);
    ++n;
    ++e->next;
  }
  // Not even the next entry fits, so this reports the size that entry alone needs. It stays next
  // for the retry.
  if (n == 0) {
    const Item& item = e->entries[e->next];
    *bufferSize = static_cast<DWORD>(sizeof(NETRESOURCEA) + item.name.size() + 1 + item.place.size() + 1);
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
  // When the file is present, its address lines are the only answer, even if there are none.
  if (net.present) return net.addresses;
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  // No interface is skipped, so a loopback address appears if the system lists one.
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
