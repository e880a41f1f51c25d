// Web-data module: posts a form body to the product's web service and hands
// back the service's answer.
#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr size_t kReplySize = 8192;
constexpr long kConnectTimeoutMs = 10000;
constexpr long kTotalTimeoutMs = 30000;

struct Sink {
  char* out;
  size_t used = 0;
};

// Keeps what fits (leaving room for the NUL) and swallows the rest, so a
// long answer is cut rather than failing the transfer.
size_t Collect(char* data, size_t size, size_t n, void* user) {
  Sink* s = static_cast<Sink*>(user);
  size_t len = size * n;
  if (s->out) {
    size_t room = kReplySize - 1 - s->used;
    size_t take = len < room ? len : room;
    std::memcpy(s->out + s->used, data, take);
    s->used += take;
    s->out[s->used] = '\0';
  }
  return len;
}

void SetReply(char* reply, const std::string& text) {
  if (!reply) return;
  size_t n = text.size() < kReplySize - 1 ? text.size() : kReplySize - 1;
  std::memcpy(reply, text.data(), n);
  reply[n] = '\0';
}

std::string Url(const char* host, const char* path) {
  std::string h = host ? host : "";
  std::string url = h.find("://") == std::string::npos ? "http://" + h : h;
  std::string p = path ? path : "";
  if (!url.empty() && url.back() == '/') url.pop_back();
  if (p.empty() || p.front() != '/') url += '/';
  return url + p;
}

long TotalTimeoutMs() {
  const char* v = std::getenv("CORVANE_WEB_TIMEOUT_MS");
  long ms = v ? std::strtol(v, nullptr, 10) : 0;
  return ms > 0 ? ms : kTotalTimeoutMs;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SendWebdata(const char* host, const char* path, char* body,
                                                                   char* reply) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (reply) reply[0] = '\0';
  if (!host || !*host) {
    SetReply(reply, "Error: no host");
    return;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    SetReply(reply, "Error: cannot start transfer");
    return;
  }
  std::string url = Url(host, path);
  const char* data = body ? body : "";
  long total = TotalTimeoutMs();
  Sink sink{reply};
  char err[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(std::strlen(data)));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, err);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, total < kConnectTimeoutMs ? total : kConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, total);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A proxy from the environment must never see loopback traffic.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
  CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) {
    SetReply(reply, std::string("Error: ") + (err[0] ? err : curl_easy_strerror(rc)));
  } else {
    // An error page is never the service's answer, whatever it says: the
    // console takes any reply holding its success text as accepted, so the
    // page's text is not handed on.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) SetReply(reply, "Error: HTTP " + std::to_string(status));
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}
