// corvane-demo ROOT MODULEDIR: lays out a demo machine at ROOT for trying
// the console by hand: the product's registry values, the installation
// folder with the modules from MODULEDIR, the companion stand-in under the
// name of every companion program, the data folder and its sub-folders, and
// (when the generator is built in) a fleet of clients.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/sysdirs.h"
#include "settings/crypto.h"
#include "tests/support/companion.h"
#include "tests/support/machine_root.h"

#if __has_include("tests/support/fleet.h")
#include "tests/support/fleet.h"
#define CORVANE_DEMO_FLEET 1
#endif

namespace {

constexpr int kDemoClients = 200;

const char* const kFolders[] = {
    "C:\\Program Files\\Halvorn\\QKUPDATE\\CMSET",
    "C:\\ProgramData\\Halvorn\\ClientUPDH",
    "C:\\ProgramData\\Halvorn\\CLIENTUPD",
    "C:\\ProgramData\\Halvorn\\TQSTATUS",
    // Same folder as "CLIENTUPD" on Windows; mapping resolves it to that one.
    "C:\\ProgramData\\Halvorn\\ClientUPD",
    "C:\\ProgramData\\Halvorn\\TQLastSettings",
    "C:\\ProgramData\\Halvorn\\Group",
    "C:\\ProgramData\\Halvorn\\TQNewReports",
    "C:\\ProgramData\\Halvorn\\HOSTS",
};

// ---- dashboard demo data: threat reports of a few PCs and the group
// statistics an unattended run ("/S") would leave.
std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::vector<std::string> ClientKeys() {
  std::vector<std::string> keys;
  const std::string dir = corvane::MapPath("C:\\ProgramData\\Halvorn\\ClientUPDH");
  if (!std::filesystem::exists(dir)) return keys;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".ini") keys.push_back(e.path().stem().string());
  std::sort(keys.begin(), keys.end());
  return keys;
}

void WriteThreatReports(const std::vector<std::string>& keys) {
  const char* const viruses[] = {"Eicar-Test-File", "Trojan.Agent.Gen", "Worm.AutoRun", "Adware.Toolbar",
                                 "Exploit.PDF.Gen"};
  const time_t now = time(nullptr);
  for (size_t k = 0; k < keys.size(); ++k) {
    for (const char* kind : {"OFFLINE", "ONLINE"}) {
      const bool online = kind[1] == 'N';
      const int days = online ? 4 : 9;  // more scan reports than the viewer's seven
      for (int d = days; d >= 1; --d) {
        std::tm t{};
        const time_t when = now - d * 86400;
        localtime_r(&when, &t);
        const std::string date = TwoDigits(t.tm_mday) + "-" + TwoDigits(t.tm_mon + 1) + "-" +
                                 std::to_string(t.tm_year + 1900);
        const std::string path = "C:\\ProgramData\\Halvorn\\TQREPORTS\\" + keys[k] + "\\" + kind + "\\" +
                                 date + (online ? ".onr" : ".ofr");
        std::string text = "Time|Virus Name|File Path\r\n";
        const int threats = static_cast<int>((k * 7 + d * 3) % 9);
        for (int i = 0; i < threats; ++i)
          text += TwoDigits(9 + i) + ":" + TwoDigits((d * 11 + i * 7) % 60) + "|" + viruses[(k + i) % 5] +
                  "|C:\\Users\\Public\\Downloads\\file" + std::to_string(d * 10 + i) + ".exe\r\n";
        const std::string host = corvane::MapPath(path);
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host, std::ios::binary) << text;
      }
    }
  }
}

// Days from a date to now (positive: in the past); false when unreadable.
bool DaysAgo(int y, int m, int d, long* days) {
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  const time_t when = mktime(&t);
  *days = static_cast<long>((time(nullptr) - when) / 86400);
  return true;
}

void WriteGroupStatistics(const std::vector<std::string>& keys) {
  const char* list = "C:\\ProgramData\\Halvorn\\Group\\GroupList.ini";
  if (GetPrivateProfileIntA("Groups", "count", 0, list) == 0) {
    WritePrivateProfileStringA("Groups", "count", "2", list);
    WritePrivateProfileStringA("Groups", "1", "Accounts", list);
    WritePrivateProfileStringA("Groups", "2", "Sales", list);
  }
  const char* stats = "C:\\ProgramData\\Halvorn\\Group\\GroupStats.ini";
  DeleteFileA(stats);
  for (const std::string& key : keys) {
    char group[64];
    GetPrivateProfileStringA("Status", "GroupName", "@#$", group, sizeof group,
                             ("C:\\ProgramData\\Halvorn\\ClientUPDH\\" + key + ".ini").c_str());
    if (std::string(group) == "@#$") continue;
    const std::string stat = "C:\\ProgramData\\Halvorn\\TQSTATUS\\" + key + ".stat";
    char expiry[32], update[32];
    GetPrivateProfileStringA("Status", "ExpiryDate", "-", expiry, sizeof expiry, stat.c_str());
    GetPrivateProfileStringA("Status", "UpdateDate", "-", update, sizeof update, stat.c_str());
    int a = 0, b = 0, c = 0;
    long days = 0;
    const bool expired = std::sscanf(expiry, "%d/%d/%d", &a, &b, &c) == 3 && DaysAgo(c, b, a, &days) && days >= 0;
    const bool updateProblem = !(std::sscanf(update, "%d/%d/%d", &a, &b, &c) == 3 && DaysAgo(a, b, c, &days)) ||
                               days > 15;
    auto add = [&](const char* name) {
      const int v = static_cast<int>(GetPrivateProfileIntA(group, name, 0, stats)) + 1;
      WritePrivateProfileStringA(group, name, std::to_string(v).c_str(), stats);
    };
    add("TotalPC");
    add(expired ? "ExpiredPC" : updateProblem ? "UpdateProblems" : "OKPCs");
  }
}

// The web service of the unattended run's upload, loopback only so a demo
// run never reaches out, and the console's own key number, without which
// "corvane /S" posts nothing.
void SetDemoWebService() {
  corvane::test::SetConfigString("WebServiceHost", "127.0.0.1:8086");
  corvane::test::SetConfigString("KeyNo", "DEMOCONSOLE1");
}

// ---- inventory demo data: hardware files, password bookkeeping, a note,
// the names the disk page looks up, the shipped bucket patterns and print
// jobs of a few PCs.
void WriteInventoryAndPrinters(const std::vector<std::string>& keys) {
  const std::string data = "C:\\ProgramData\\Halvorn\\";
  const char* graph = "C:\\Program Files\\Halvorn\\HWIGraph.ini";
  const std::pair<const char*, const char*> patterns[] = {
      {"Processor", "i3"}, {"Processor", "i5"}, {"Processor", "i7"}, {"Processor", "Ryzen"},
      {"OS", "Windows 10"}, {"OS", "Windows 11"}, {"OS", "Windows 7"}};
  int counts[2] = {0, 0};
  for (const auto& [section, pattern] : patterns) {
    const int n = ++counts[std::string(section) == "OS"];
    WritePrivateProfileStringA(section, std::to_string(n).c_str(), pattern, graph);
    WritePrivateProfileStringA(section, "Count", std::to_string(n).c_str(), graph);
  }
  const char* cpus[] = {"Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz", "Intel(R) Core(TM) i3-7100 CPU @ 3.90GHz",
                        "AMD Ryzen 5 3600 6-Core Processor", "Intel(R) Core(TM) i7-9700, 8 cores", "Pentium G4560"};
  const char* oses[] = {"Microsoft Windows 10 Pro", "Microsoft Windows 11 Pro", "Microsoft Windows 7 Professional",
                        "Microsoft Windows Server 2019"};
  const char* rams[] = {"7.9 GB", "3.9 GB", "15.9 GB", "768 MB", "N/A"};
  const char* sizes[] = {"256 GB", "500 GB", "1 TB", "128 GB"};
  int i = 0;
  std::string history;
  for (const std::string& key : keys) {
    const std::string status = data + "ClientUPDH\\" + key + ".ini";
    char host[128];
    GetPrivateProfileStringA("Status", "Host", "", host, sizeof host, status.c_str());
    if (!host[0]) continue;
    WritePrivateProfileStringA("Clients", host, key.c_str(), (data + "AllClients.ini").c_str());
    const bool two = i % 3 == 0;
    std::string hwi = "[HWInfo]\r\nPhysicalMemory=" + std::string(rams[i % 5]) + "\r\nProcessorName=" +
                      cpus[i % 5] + "\r\nHDDCount=" + (two ? "2" : "1") + "\r\nManufacturer=Demo Works, Inc\r\n"
                      "Model=DW-" + std::to_string(100 + i % 4) + "\r\nOSName=" + oses[i % 4] +
                      "\r\nOSVersion=10.0\r\nTotalHDDSize=" + sizes[i % 4] + "\r\n"
                      "[USERS]\r\ncount=3\r\nCurrent Login=user" + std::to_string(i) +
                      "\r\nOS Product Key=DEMO-KEY-" + std::to_string(i) +
                      "\r\nUser1=Administrator$$Administrator$$Enabled$$2024-05-01 09:00\r\n"
                      "User2=user" + std::to_string(i) + "$$Standard$$Enabled$$2024-05-02 10:00\r\n"
                      "User3=Guest$$Guest$$Disabled$$-\r\n"
                      "[Disk1]\r\nName=Demo SSD\r\nSize=" + sizes[i % 4] + "\r\nC:=" +
                      std::to_string(5 + i % 40) + " GB#" + sizes[i % 4] + "#" + std::to_string(3 + i % 60) + "\r\n";
    if (two) hwi += "[Disk2]\r\nName=Demo HDD\r\nSize=1 TB\r\nD:=400 GB#1 TB#40\r\n";
    hwi += "[Network Cards]\r\n1=Demo Ethernet\r\n" + std::string(i % 2 ? "2=Demo Wireless\r\n" : "");
    // The fleet's own hardware file, when it wrote one, stays.
    const std::string hwiPath = corvane::MapPath(data + "TQNewReports\\" + key + ".hwi");
    if (!std::filesystem::exists(hwiPath)) std::ofstream(hwiPath, std::ios::binary) << hwi;
    if (i % 4 == 0) {
      WritePrivateProfileStringA("STATUS", "count", "1", (data + "TQNewReports\\" + key + ".pas").c_str());
      WritePrivateProfileStringA("STATUS", "USER1", "Administrator$2024-05-03 11:00:00",
                                 (data + "TQNewReports\\" + key + ".pas").c_str());
    }
    if (i % 10 == 0)
      WritePrivateProfileStringA("COMMENT", "NOTE", "Demo note", (data + "HOSTS\\" + host + ".ini").c_str());
    // Some PCs changed hardware; every one has a BIOS serial number.
    if (i % 6 == 0) {
      const std::string day = std::to_string(10 + i % 18) + "-0" + std::to_string(1 + i % 9) + "-2024";
      WritePrivateProfileStringA("Status", "HWChangeDate", day.c_str(), status.c_str());
    }
    WritePrivateProfileStringA("STATUS", "BIOSSerialNum", ("DEMO-SN-" + std::to_string(1000 + i)).c_str(),
                               (data + "TQSTATUS\\" + key + ".stat").c_str());
    if (i % 4 == 0 && i < 40) {  // the password history of the orders above
      char password[32], work[32];
      std::snprintf(password, sizeof password, "Demo%d!pw", i);
      CCrypto().ScrambleString(password, work);
      char ip[32];
      GetPrivateProfileStringA("Status", "IP", "-", ip, sizeof ip, status.c_str());
      history += "2024-05-03 11:00:00$#$" + key + "$#$" + host + "$#$" + ip + "$#$" + password +
                 "$#$Demo order$#$Administrator\n";
    }
    if (i < 12) {
      std::string jobs;
      char ip[32];
      GetPrivateProfileStringA("Status", "IP", "-", ip, sizeof ip, status.c_str());
      for (int j = 0; j < 5; ++j)
        jobs += std::to_string(j + 1) + "##Demo Printer " + std::to_string((i + j) % 3) + "##2024-05-0" +
                std::to_string(1 + j) + " 10:0" + std::to_string(j) + "##" + std::to_string(1 + (i * 7 + j) % 20) +
                "##\\\\" + host + "##user" + std::to_string(i) + "##Report " + std::to_string(j) +
                ".pdf##1##" + std::to_string(j) + "##" + std::to_string(2048 * (j + 1)) + "##1##" + ip + "##" + key +
                "\r\n";
      std::filesystem::create_directories(corvane::MapPath(data + "TQREPORTS\\" + key));
      std::ofstream(corvane::MapPath(data + "TQREPORTS\\" + key + "\\jobs.psr"), std::ios::binary) << jobs;
    }
    ++i;
  }
  const std::string historyPath = corvane::MapPath(data + "master.pwd");
  if (!history.empty() && !std::filesystem::exists(historyPath))
    std::ofstream(historyPath, std::ios::binary) << history;
}

// ---- backup demo data: the product's default backup file beside the
// installation folder, and the backup settings in the clients' backup
// reports; every fifth report has no extensions (the default file's show).
void WriteBackupSettings(const std::vector<std::string>& keys) {
  const std::string defaults = corvane::ProgramFolder(corvane::test::kInstallDir) + "\\HVDATABKP.ini";
  WritePrivateProfileStringA("BKPSETTING", "EXTENSIONS", "|.DOC|.DOCX|.XLS|.XLSX|.PDF|.PPT|", defaults.c_str());
  WritePrivateProfileStringA("BKPSETTING", "SIZE", "500", defaults.c_str());
  WritePrivateProfileStringA("BKPSETTING", "PERIOD", "90", defaults.c_str());
  WritePrivateProfileStringA("BKPSETTING", "AutoHVDataBkp", "ON", defaults.c_str());
  const char* const extensions[] = {"|.DOC|.XLS|.PDF|", "|.JPG|.PNG|", "|.DOCX|.XLSX|.PST|.TXT|", "|.CPP|.H|"};
  const char* const periods[] = {"7", "15", "30", "60", "90", "120", "150", "180"};
  int i = 0;
  for (const std::string& key : keys) {
    const std::string report = "C:\\ProgramData\\Halvorn\\TQNewReports\\" + key + ".bkp";
    const int n = i++;
    // Only the reports the fleet left: a PC without one keeps showing none.
    if (!std::filesystem::exists(corvane::MapPath(report))) continue;
    if (n % 5 != 4) WritePrivateProfileStringA("BKPSETTING", "EXTENSIONS", extensions[n % 4], report.c_str());
    WritePrivateProfileStringA("BKPSETTING", "MAX_SIZE", std::to_string(100 * (1 + n % 6)).c_str(), report.c_str());
    WritePrivateProfileStringA("BKPSETTING", "PERIOD", periods[n % 8], report.c_str());
  }
}

// The machine's network: a small neighbourhood of PCs without the product
// and three own addresses, so the LAN-scan panel offers the subnets 127.0.9
// and 127.0.10. Names resolve through the machine's hosts file, all on
// loopback. The port scanner stand-in takes a moment per subnet, so its
// busy picture shows, and then lists a few machines of it.
void WriteDemoNetwork(const std::string& root) {
  std::ofstream(root + "/network.txt") << "Microsoft Windows Network\n"
                                          "  WORKGROUP\n"
                                          "    \\\\LAB-PC07\n"
                                          "    \\\\LAB-PC12\n"
                                          "  OFFICE\n"
                                          "    \\\\PRINTSRV\n"
                                          "address 127.0.1.1\n"
                                          "address 127.0.9.1\n"
                                          "address 127.0.10.1\n";
  const std::string hosts = corvane::MapPath("C:\\Windows\\System32\\drivers\\etc\\hosts");
  std::filesystem::create_directories(std::filesystem::path(hosts).parent_path());
  std::ofstream(hosts, std::ios::binary) << "127.0.0.1 localhost\r\n127.0.9.7 LAB-PC07\r\n127.0.9.12 LAB-PC12\r\n"
                                            "127.0.10.5 PRINTSRV\r\n";
  corvane::test::SetCompanionControl("C:\\Program Files\\Halvorn\\FASTSCAN\\check445_KDS.EXE",
                                     "sleep=1500\nrows=4\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: corvane-demo ROOT MODULEDIR\n");
    return 2;
  }
  try {
    std::string root = std::filesystem::absolute(argv[1]).string();
    std::filesystem::create_directories(root);
    setenv("CORVANE_ROOT", root.c_str(), 1);

    corvane::test::MachineOptions options;
    options.moduleDir = std::filesystem::absolute(argv[2]).string();
    options.companyName = "Demo Company Ltd";
    options.corporateId = "DEMO-CORP-0001";
    corvane::test::PopulateMachine(options);
    SetDemoWebService();
    for (const char* folder : kFolders) std::filesystem::create_directories(corvane::MapPath(folder));
    corvane::test::InstallCompanions();
    WriteDemoNetwork(root);

#ifdef CORVANE_DEMO_FLEET
    corvane::test::WriteDemoFleet(root, kDemoClients);
    WriteThreatReports(ClientKeys());
    WriteGroupStatistics(ClientKeys());
    WriteInventoryAndPrinters(ClientKeys());
    WriteBackupSettings(ClientKeys());
#else
    (void)kDemoClients;
#endif
    // Marks the root as a demo: the run command starts the fake agent for it.
    std::ofstream(root + "/.corvane-demo") << "demo machine root written by corvane-demo\n";
    std::printf("demo machine root written to %s\n", root.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-demo: %s\n", e.what());
    return 1;
  }
}
