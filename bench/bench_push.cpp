// A settings push to 10,000 checked PCs against the raw cost of the same
// file writes and datagram sends, measured in the same run.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settingspush.h"
#include "tests/app/push_hub.h"

namespace {

using Clock = std::chrono::steady_clock;
using corvane::test::PushHub;


double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string Key(int i) {
  char key[24];  // room for any int; keys stay 12 characters below a million PCs
  snprintf(key, sizeof key, "BENCHK%06d", i);
  return key;
}
std::string Ip(int i) { return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250); }

BOOL WriteAdBlock(CSettingsTarget& t) {
  t.WriteSetting("data", "AddBlock", "1");
  t.WriteLastSetting("ADD_BLOCK", "BLOCK_STATUS", "1");
  return TRUE;
}

void WriteWhole(const std::string& host, const std::string& text, int flags = O_TRUNC) {
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | flags, 0644);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  close(fd);
}

std::string ReadWhole(const std::string& host) {
  std::string out;
  char buf[4096];
  int fd = open(host.c_str(), O_RDONLY);
  if (fd < 0) return out;
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, n);
  close(fd);
  return out;
}

// What the push does per PC, done by hand: read the settings file, write
// it and the console's copy whole, send the notice; the stamp file once.
void RawPush(int kPcs, const std::vector<std::string>& client, const std::vector<std::string>& copy,
             const std::string& stampIni, const std::vector<std::string>& ips) {
  const std::string stamp = "2026-01-01 10:00:00";
  std::string stamps = "[downloaded-files]\r\n";
  for (int i = 0; i < kPcs; ++i) {
    benchmark::DoNotOptimize(ReadWhole(client[i]));
    WriteWhole(client[i], "[data]\r\nAddBlock=1\r\nLOCAL=1\r\nLastSettingTime=" + stamp + "\r\n");
    WriteWhole(copy[i], "[ADD_BLOCK]\r\nBLOCK_STATUS=1\r\n[data]\r\nLastSettingTime=" + stamp + "\r\n");
    stamps += Key(i) + "=" + stamp + "\r\n";
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(23838);
    inet_pton(AF_INET, ips[i].c_str(), &to.sin_addr);
    sendto(s, "GSUI", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(s);
  }
  WriteWhole(stampIni, stamps);
}

// range(0): 0 = first push to a fresh share (every file created), 1 = a
// repeat push (every file there from an earlier push). range(1): PCs.
void BM_PushVsRaw(benchmark::State& state) {
  const int kPcs = static_cast<int>(state.range(1));
  PushHub hub;
  std::vector<std::string> client, copy, ips;
  for (int i = 0; i < kPcs; ++i) {
    hub.addRow(Key(i), Ip(i));
    client.push_back(hub.root.hostPath(PushHub::settingsFile(Key(i))));
    copy.push_back(hub.root.hostPath(PushHub::lastSettingsFile(Key(i))));
    ips.push_back(Ip(i));
  }
  const std::string stampIni = hub.root.hostPath(PushHub::stampIni());
  const std::string rawDir = hub.root.hostPath("C:\\raw");
  std::filesystem::create_directories(rawDir);
  std::vector<std::string> rawClient, rawCopy;
  for (int i = 0; i < kPcs; ++i) {
    rawClient.push_back(rawDir + "/c" + Key(i) + ".bin");
    rawCopy.push_back(rawDir + "/l" + Key(i) + ".bin");
  }
  const bool repeat = state.range(0) == 1;
  auto clean = [&] {
    std::filesystem::remove_all(std::filesystem::path(client[0]).parent_path());
    std::filesystem::remove_all(std::filesystem::path(copy[0]).parent_path());
    std::filesystem::remove_all(rawDir);
    std::filesystem::create_directories(std::filesystem::path(client[0]).parent_path());
    std::filesystem::create_directories(std::filesystem::path(copy[0]).parent_path());
    std::filesystem::create_directories(rawDir);
    std::filesystem::remove(stampIni);
    std::filesystem::remove(hub.root.hostPath("C:\\QK\\HVUPDCLI.Log"));
  };
  auto checkAll = [&] {
    for (int i = 0; i < kPcs; ++i) hub.dlg.m_lstClients.SetCheck(i, TRUE);
  };
  clean();
  if (repeat) {
    // The files of an earlier push, left long enough ago for the folders
    // to have settled.
    std::string stamps = "[downloaded-files]\r\n";
    for (int i = 0; i < kPcs; ++i) {
      const std::string old = "[data]\r\nAddBlock=0\r\nLOCAL=1\r\nLastSettingTime=2025-01-01 10:00:00\r\n";
      WriteWhole(client[i], old);
      WriteWhole(rawClient[i], old);
      const std::string oldCopy = "[ADD_BLOCK]\r\nBLOCK_STATUS=0\r\n[data]\r\nLastSettingTime=2025-01-01 10:00:00\r\n";
      WriteWhole(copy[i], oldCopy);
      WriteWhole(rawCopy[i], oldCopy);
      stamps += Key(i) + "=2025-01-01 10:00:00\r\n";
    }
    WriteWhole(stampIni, stamps);
    WriteWhole(rawDir + "/CMSET.ini", stamps);
    sleep(3);
  }
  double tPush = 0, tRaw = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!repeat) clean();
    checkAll();
    state.ResumeTiming();
    auto t0 = Clock::now();
    PushSettingsToCheckedClients("Add Blocker Settings", WriteAdBlock, nullptr);
    tPush += Since(t0);
    t0 = Clock::now();
    RawPush(kPcs, rawClient, rawCopy, rawDir + "/CMSET.ini", ips);
    tRaw += Since(t0);
  }
  state.counters["ms_push"] = tPush * 1e3 / state.iterations();
  state.counters["ms_raw"] = tRaw * 1e3 / state.iterations();
  // target <= 2 for a repeat push (/1/10000); a first push (/0/...) about 1.1 to 1.2
  state.counters["ratio"] = tPush / tRaw;
}
BENCHMARK(BM_PushVsRaw)->Args({1, 10000})->Args({0, 1000})->Args({0, 2000})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("CORVANE_TEST", "1", 1);  // datagrams stay on loopback
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
