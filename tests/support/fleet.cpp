/*
 * Generates a repeatable fake fleet under the data folder of the current machine root, and sets up
 * the console's client list dialog for tests. WriteFleet draws every client from one generator
 * seeded by the options, writes its status, connection, statistics, settings, report and traffic
 * files, and returns the clients with every host path it wrote. WriteFleetReports and
 * WriteDemoCommands then take that Fleet to add detail reports and a command database.
 * FleetStatText and WriteFleetReports seed a generator from a hash of each key, so those values
 * stay the same when a file is rewritten. WriteDemoFleet runs the three writers in that order with
 * CORVANE_ROOT pointed at a chosen root.
 */
#include "tests/support/fleet.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "services/clientlist.h"
#include "services/log.h"
#include "platform/path.h"
#include "resources/resources.h"
#include "ui/app.h"

namespace corvane::test {
namespace {

constexpr time_t kDay = 86400;

// Small deterministic generator (same sequence on every platform).
class Rng {
 public:
  explicit Rng(unsigned seed) : s_(seed * 2654435761u + 0x9E3779B97F4A7C15ull) {}
  // One 64-bit xorshift step; bits 16 to 47 of the state are returned.
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return static_cast<uint32_t>(s_ >> 16);
  }
  // Inclusive at both ends: Range(0, 31) gives one of 32 values. hi must not be below lo.
  int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
  // Draws from 1 to 100, so Chance(0) is never true and Chance(100) always is; each call uses one
  // draw even when its result is ignored.
  bool Chance(int percent) { return Range(1, 100) <= percent; }

 private:
  uint64_t s_;
};

std::tm Local(time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf cuts output longer than 1023 characters, so long texts are built over several calls.
std::string Fmt(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

class Writer {
 public:
  explicit Writer(Fleet& fleet) : fleet_(fleet) {}
  // Creates the parent folders and writes the bytes unchanged. A non-zero mtime sets both access
  // and modification time, so the console sees the file as that old.
  void Write(const std::string& hostPath, const std::string& text, time_t mtime = 0) {
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Checked after close, so a failure to open, write or close throws.
    if (!out) throw std::runtime_error("cannot write " + hostPath);
    if (mtime) {
      struct timespec ts[2] = {{mtime, 0}, {mtime, 0}};
      utimensat(AT_FDCWD, hostPath.c_str(), ts, 0);
    }
    // Each path written is recorded in the fleet, in the order written.
    fleet_.hostFiles.push_back(hostPath);
  }

 private:
  Fleet& fleet_;
};

// Indexed with Range(0, 4), and kDepts with Range(0, 6), matching their sizes; kGroups is indexed
// by the client's parity.
const char* const kOs[] = {"Windows 10 Pro 64-bit", "Windows 11 Pro 64-bit", "Windows 7 Ultimate 32-bit",
                           "Windows 10 Enterprise 64-bit", "Windows Server 2019 Standard"};
const char* const kDepts[] = {"ACCT", "SALES", "HR", "STORE", "ADMIN", "LAB", "RECEPTION"};
const char* const kGroups[] = {"Accounts", "Sales"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Host path of the data folder; unlike Sub it creates nothing.
std::string DataFolder(const FleetOptions& o) { return corvane::MapPath(o.dataDir); }

// Folder under the data folder, created with the spelling given here unless
// one of another case exists already (mapping resolves it).
std::string Sub(const FleetOptions& o, const char* name) {
  std::string p = corvane::MapPath(o.dataDir + "\\" + name);
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace

std::string FleetStatText(const FleetClient& c, time_t now, int threatsCleaned) {
  // Derived from the key so a rewrite keeps the client's own state.
  unsigned h = 0;
  // Hashes the key: "AB" gives 65 * 31 + 66 = 2081. That seeds the generator, so a key always gets
  // the same draws.
  for (char ch : c.key) h = h * 31 + static_cast<unsigned char>(ch);
  // The order of the draws below fixes every value; adding, removing or reordering one shifts all
  // that follow it.
  Rng r(h);
  // The update date is 16 to 60 days back for an old-update client, else 0 to 10 days back.
  std::tm upd = Local(now - (c.oldUpdate ? r.Range(16, 60) : r.Range(0, 10)) * kDay);
  // Expiry runs from 5 days past to 25 days ahead for an expiring client, else 40 to 700 days
  // ahead.
  std::tm exp = Local(now + (c.expiring ? r.Range(-5, 25) : r.Range(40, 700)) * kDay);
  // The last scan is up to 20 days and up to 80000 seconds back.
  std::tm scan = Local(now - r.Range(0, 20) * kDay - r.Range(0, 80000));
  const int webprot = r.Chance(80) ? 1 : 0;
  std::string s = "[Status]\r\n";
  // The update date is written year/month/day, but the expiry date day/month/year.
  s += Fmt("UpdateDate=%d/%02d/%02d\r\n", upd.tm_year + 1900, upd.tm_mon + 1, upd.tm_mday);
  s += Fmt("ExpiryDate=%02d/%02d/%d\r\n", exp.tm_mday, exp.tm_mon + 1, exp.tm_year + 1900);
  s += Fmt("OsName=%s\r\n", kOs[r.Range(0, 4)]);
  // As agents write it and the list's sort reads it: year/month/day, 12-hour clock.
  const int scanHour = scan.tm_hour % 12 == 0 ? 12 : scan.tm_hour % 12;
  // tm_hour 0 prints 12 AM, 12 prints 12 PM and 13 prints 01 PM.
  s += Fmt("LastScanDate=%d/%02d/%02d %02d:%02d %s\r\n", scan.tm_year + 1900, scan.tm_mon + 1, scan.tm_mday,
           scanHour, scan.tm_min, scan.tm_hour < 12 ? "AM" : "PM");
  // The only count not drawn from the key's generator; the caller supplies it.
  s += Fmt("FastScanTotalCount=%d\r\n", threatsCleaned);
  s += Fmt("RemovableScanCount=%d\r\n", r.Range(0, 9));
  s += Fmt("ShieldScanTotalCount=%d\r\n", r.Chance(30) ? r.Range(1, 40) : 0);
  s += Fmt("ShieldService=%s\r\n", c.shieldOff ? "OFF" : "ON");
  s += Fmt("ShieldDriver=%s\r\n", c.shieldOff ? "OFF" : "DRV_ON");
  s += Fmt("ApconService=%s\r\n", r.Chance(85) ? "ON" : "OFF");
  s += Fmt("ScanPCResult=%s\r\n", r.Chance(10) ? "Aborted by user,3" : "Completed,0");
  // The second Chance runs only when the first fails: 20% get Off, then half of the rest get Read
  // Only.
  s += Fmt("USBRemovableDriveStatus=%s\r\n", r.Chance(20) ? "Off" : r.Chance(50) ? "Read Only" : "On");
  s += Fmt("ScaningSchedule=%s\r\n", r.Chance(50) ? "Daily 13:00" : "Weekly Mon 10:30");
  s += Fmt("WebSecureStatus=%s\r\n", r.Chance(60) ? "ON" : "OFF");
  s += Fmt("webprot=%d\r\n", webprot);
  s += Fmt("webprotM=%d,%d,%d,0,%d\r\n", r.Range(0, 1), r.Range(0, 1), r.Range(0, 1), r.Range(0, 1));
  s += Fmt("AdBlock=%d\r\n", r.Range(0, 1));
  // Uses the scan date, written day/month/year.
  s += Fmt("HVREGDATE=%02d/%02d/%d\r\n", scan.tm_mday, scan.tm_mon + 1, scan.tm_year + 1900);
  s += Fmt("HVREGSIZE=%d MB\r\n", r.Range(40, 300));
  s += Fmt("Deny_read=%d\r\nDeny_Write=%d\r\n", r.Range(0, 1), r.Range(0, 1));
  s += Fmt("SMB1=%s\r\n", r.Chance(70) ? "OFF" : "ON");
  s += Fmt("LCrdNos=%d\r\n", r.Range(1, 3));
  // Six random bytes as dash-separated upper-case hex pairs.
  s += Fmt("LCrdNames=%02X-%02X-%02X-%02X-%02X-%02X\r\n", r.Range(0, 255), r.Range(0, 255), r.Range(0, 255),
           r.Range(0, 255), r.Range(0, 255), r.Range(0, 255));
  s += "[LDM]\r\n";
  s += Fmt("Status=%s\r\n", r.Chance(20) ? "ON" : "OFF");
  s += "[OSProtection]\r\n";
  // Each call draws once and gives "true" 60% of the time.
  auto tf = [&r] { return r.Chance(60) ? "true" : "false"; };
  s += Fmt("OSProtect=%s\r\nRootFiles=%s\r\nuserprof=%s\r\nalluserprof=%s\r\nOSProtectAud=%s\r\n", tf(), tf(),
           tf(), tf(), tf());
  s += "[UPDATE]\r\n";
  if (r.Chance(70))
    s += Fmt("UpdateScheduleONOFF=ON\r\nUpdateSchedule=Interval, 0%d:00, 1, 0\r\n", r.Range(1, 6));
  else
    s += "UpdateScheduleONOFF=OFF\r\nUpdateSchedule=-\r\n";
  return s;
}

std::string FleetStatPath(const FleetOptions& o, const std::string& key) {
  // Creates TQSTATUS if it is missing; the path matches what WriteFleet writes.
  return Sub(o, "TQSTATUS") + "/" + key + ".stat";
}

Fleet WriteFleet(const FleetOptions& o) {
  Fleet fleet;
  Writer w(fleet);
  Rng r(o.seed);
  // A zero now in the options means the current time.
  const time_t now = o.now ? o.now : time(nullptr);
  // Every report folder is created, even one no client will write to.
  const std::string status = Sub(o, "ClientUPDH"), connect = Sub(o, "ClientUPD"), stat = Sub(o, "TQSTATUS"),
                    last = Sub(o, "TQLastSettings"), reports = Sub(o, "TQNEWREPORTS"),
                    traffic = Sub(o, "TQREPORTS"), group = Sub(o, "Group");
  for (const char* g : kGroups) w.Write(group + "/" + g + ".ini", "[Group]\r\nCount=0\r\n");
  const std::tm today = Local(now);
  // Today's date as DD_MM_YYYY, written into the traffic status and used as the traffic file's
  // name.
  const std::string day = Fmt("%02d_%02d_%04d", today.tm_mday, today.tm_mon + 1, today.tm_year + 1900);

  // 32 characters, matching Range(0, 31).
  static const char kAlnum[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  for (int i = 0; i < o.clients; ++i) {
    FleetClient c;
    // Key: 5 random characters and the index, 12 in all, unique.
    for (int k = 0; k < 5; ++k) c.key += kAlnum[r.Range(0, 31)];
    // The seven-digit index keeps keys unique for up to ten million clients, whatever the random
    // prefix.
    c.key += Fmt("%07d", i);
    c.ip = Fmt("127.%d.%d.%d", 10 + i / (254 * 250), 1 + (i / 254) % 250, 1 + i % 254);
    c.host = Fmt("%s-PC%04d", kDepts[r.Range(0, 6)], i);
    // The last contact is 1 minute to 3 hours ago, or for 8% of clients 6 to 12 days ago.
    c.infoTime = now - r.Range(60, 3 * 3600);
    if (r.Chance(8)) c.infoTime = now - r.Range(6, 12) * kDay;  // silent for days
    // Without mixedStates these draws are skipped and the flags keep their defaults, which also
    // changes every later value.
    if (o.mixedStates) {
      c.shieldOff = r.Chance(12);
      c.expiring = r.Chance(8);
      c.oldUpdate = r.Chance(10);
      c.shortRow = r.Chance(3);
      if (r.Chance(2)) c.host = "-";
      // Copies only from a previous client with a real host that is not itself a copy, so copies
      // never chain. The copy keeps its own key and takes a contact time 2 days and 10 minutes
      // older.
      if (i > 0 && r.Chance(3) && fleet.clients.back().host != "-" && !fleet.clients.back().duplicateOlder) {
        // A reinstalled PC: same host, a stale key two days older.
        c.host = fleet.clients.back().host;
        c.infoTime = fleet.clients.back().infoTime - 2 * kDay - 600;
        c.duplicateOlder = true;
      }
    }
    std::tm upd = Local(now - r.Range(0, 9) * kDay);
    std::string ini = "[Status]\r\n";
    ini += "IP=" + c.ip + "\r\nHost=" + c.host + "\r\nCount=0\r\n";
    // 30% of clients join a group chosen by index parity: even indexes get Accounts with ID 1, odd
    // ones Sales with ID 2.
    if (r.Chance(30)) ini += Fmt("GroupName=%s\r\nGroupID=%d\r\n", kGroups[i % 2], i % 2 + 1);
    // A short row gets no last update time here and, further down, no file after the connection
    // file.
    if (!c.shortRow)
      ini += Fmt("LastUPDTime=%02d/%02d/%d\r\n", upd.tm_mday, upd.tm_mon + 1, upd.tm_year + 1900);
    if (r.Chance(40))
      ini += Fmt("AppConPolicy=Office PCs\r\nAppConPolicyAssign=%02d/%02d/%d\r\nAppConPolApply=%02d/%02d/%d\r\n",
                 upd.tm_mday, upd.tm_mon + 1, upd.tm_year + 1900, upd.tm_mday, upd.tm_mon + 1, upd.tm_year + 1900);
    // The file time is set to the client's last contact.
    w.Write(status + "/" + c.key + ".ini", ini, c.infoTime);

    std::tm con = Local(c.infoTime);
    int h12 = con.tm_hour % 12 == 0 ? 12 : con.tm_hour % 12;
    // The connection file is named by IP, not by key, and holds a 12-hour time and a random count
    // from 1 to 30.
    w.Write(connect + "/" + c.ip + ".ini",
            Fmt("[Status]\r\nTime=%02d/%02d/%d %02d:%02d:%02d %s\r\nCount=%d\r\n", con.tm_mday, con.tm_mon + 1,
                con.tm_year + 1900, h12, con.tm_min, con.tm_sec, con.tm_hour < 12 ? "AM" : "PM", r.Range(1, 30)));
    if (c.shortRow) {
      fleet.clients.push_back(c);
      continue;
    }
    // 25% of clients report 1 to 50 cleaned threats; the rest report none.
    w.Write(stat + "/" + c.key + ".stat", FleetStatText(c, now, r.Chance(25) ? r.Range(1, 50) : 0),
            c.infoTime);

    // Console copy: acknowledged, waiting, or never sent.
    int ack = r.Range(0, 2);
    if (ack != 2) {
      std::tm sent = Local(now - r.Range(3600, 5 * kDay));
      std::string bin = Fmt("[data]\r\nLastSettingTime=%d-%02d-%02d %02d:%02d:%02d\r\n", sent.tm_year + 1900,
                            sent.tm_mon + 1, sent.tm_mday, sent.tm_hour, sent.tm_min, sent.tm_sec);
      if (ack == 0) {
        // mktime turns the local sent time back into seconds; the acknowledgement follows 1 to
        // 3000 seconds later.
        std::tm got = Local(std::mktime(&sent) + r.Range(1, 3000));
        bin += Fmt("LastSettingsAckDate=%d-%02d-%02d %02d:%02d:%02d\r\n", got.tm_year + 1900, got.tm_mon + 1,
                   got.tm_mday, got.tm_hour, got.tm_min, got.tm_sec);
      }
      w.Write(last + "/" + c.key + ".bin", bin);
    }

    const int crit = r.Range(0, 4), imp = r.Range(0, 9), mod = r.Range(0, 15);
    w.Write(reports + "/" + c.key + ".vul",
            Fmt("[Critical]\r\ncount=%d\r\n[Important]\r\ncount=%d\r\n[Moderate]\r\ncount=%d\r\n", crit, imp, mod));
    const char* month = kMonths[today.tm_mon];
    // Total space is fixed at 500 GB. The two backup sets are last month's and this month's, with
    // January's previous month wrapping to index 11.
    w.Write(reports + "/" + c.key + ".bkp",
            Fmt("[BKPSETTING]\r\nBkpPath=D:\\Backup\\%s\r\nCURRENT_MONTH=%s\r\nBackupDriveFreeSpace=%d GB\r\n"
                "BackupDriveTotalSpace=%d GB\r\nLAST_AUTO_BKP_TIME=%02d/%02d/%d 11:30:00\r\nAutoHVDataBkp=%s\r\n"
                "[monthly_bkpsets_last3]\r\n1=%s, %d, %d MB\r\n2=%s, %d, %d MB\r\n",
                c.host.c_str(), month, r.Range(10, 400), 500, upd.tm_mday, upd.tm_mon + 1, upd.tm_year + 1900,
                r.Chance(80) ? "ON" : "OFF", kMonths[(today.tm_mon + 11) % 12], r.Range(100, 5000),
                r.Range(50, 900), month, r.Range(100, 5000), r.Range(50, 900)));
    const bool monitor = r.Chance(50);
    w.Write(reports + "/" + c.key + ".nic",
            Fmt("[Status]\r\nONOFF=%s\r\nDate=%s\r\n", monitor ? "ON" : "OFF", day.c_str()));
    if (monitor) {
      std::string rec(192, '\0');
      // 1 to 4000 MiB, plus less than 1 MiB more.
      uint64_t bytes = static_cast<uint64_t>(r.Range(1, 4000)) * 1048576u + r.Range(0, 1048575);
      // The byte count is stored little-endian in bytes 160 to 167 of an otherwise zero 192-byte
      // record.
      for (int b = 0; b < 8; ++b) rec[160 + b] = static_cast<char>((bytes >> (8 * b)) & 0xFF);
      // Only monitored clients get a traffic file, placed in a per-key folder and named by today's
      // date.
      w.Write(traffic + "/" + c.key + "/TQVantrel/" + day + ".tdl", rec);
    }
    fleet.clients.push_back(c);
  }
  return fleet;
}

// ---- report files and command results of the demo

namespace {

const char* const kSoftware[][2] = {
    {"Office Suite 2021", "Mirelund Software"}, {"PDF Reader", "Docwise Ltd"},      {"Web Browser", "Openweb"},
    {"Archive Tool", "Packer Group"},          {"Media Player", "Soundline, Inc"}, {"Accounts Desk 9", "Ledgerly"},
    {"Remote Helper", "Halvorn"},              {"Image Viewer", "Pixelmoor"},      {"Chat Client", "Talkdeck"}};

std::string Hex32(Rng& r) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += Fmt("%08x", r.Next());
  return s;
}

}  // namespace

void WriteFleetReports(const FleetOptions& o, const Fleet& fleet) {
  // A local Fleet takes the paths Writer records, so the caller's fleet is left unchanged.
  Fleet written;
  Writer w(written);
  const time_t now = o.now ? o.now : time(nullptr);
  const std::string reports = Sub(o, "TQNEWREPORTS"), perPc = Sub(o, "TQREPORTS");
  for (size_t i = 0; i < fleet.clients.size(); ++i) {
    const FleetClient& c = fleet.clients[i];
    // Skips short rows and every tenth client by position (indexes 9, 19, 29 and so on).
    if (c.shortRow || i % 10 == 9) continue;  // some PCs have sent no reports yet
    unsigned h = 0;
    // Uses the same key hash as FleetStatText, so a client's reports stay the same across runs.
    for (char ch : c.key) h = h * 31 + static_cast<unsigned char>(ch);
    Rng r(h);
    const std::string base = reports + "/" + c.key;
    // Reports are dated 10 minutes to 3 days back, and each carries that date and file time.
    const time_t when = now - r.Range(600, 3 * kDay);
    const std::tm t = Local(when);
    const std::string date = Fmt("%d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);

    const int disks = r.Range(1, 2);
    // Memory is 4 << 0..3, so 4, 8, 16 or 32 GB; the total disk size is 256 GB per disk.
    std::string hwi = Fmt("[HWInfo]\r\nPhysicalMemory=%d GB\r\nHDDCount=%d\r\nProcessorName=%s\r\n"
                          "ProcessorSpeed=%d MHz\r\nManufacturer=%s\r\nModel=%s\r\nOSName=%s\r\n"
                          "OSVersion=10.0.%d\r\nTotalHDDSize=%d GB\r\n",
                          4 << r.Range(0, 3), disks, r.Chance(50) ? "Intel Core i5-8500" : "AMD Ryzen 5 3600",
                          r.Range(2, 4) * 1000 + 600, r.Chance(50) ? "Dellwood" : "Lenmark",
                          r.Chance(50) ? "OptiDesk 3060" : "ThinkBox M70", kOs[r.Range(0, 4)],
                          r.Range(17763, 22631), 256 * disks);
    hwi += Fmt("[USERS]\r\nOS Product Key=XXXXX-XXXXX-XXXXX-%05d\r\nCurrent Login=%s\\user\r\n"
               "Startup Time=%s 08:%02d\r\ncount=2\r\nUser1=Administrator$$Admin$$Disabled$$-\r\n"
               "User2=user$$Standard$$Active$$%s 08:%02d\r\n",
               r.Range(0, 99999), c.host.c_str(), date.c_str(), r.Range(0, 59), date.c_str(), r.Range(0, 59));
    hwi += Fmt("[Disk drives]\r\nCount=%d\r\n", disks);
    for (int d = 1; d <= disks; ++d) {
      const int free = r.Range(5, 200);
      // Disk 1 gets letter C and disk 2 letter D ('B' + d). The last number is free space as a
      // percent of 256 GB: 64 GB free gives 25.
      hwi += Fmt("[Disk%d]\r\nName=%s\r\nSize=256 GB\r\n%c:=%d GB#256 GB#%d\r\n", d,
                 d == 1 ? "Samsung SSD 860" : "WDC WD10EZEX", 'B' + d, free, free * 100 / 256);
    }
    hwi += Fmt("[Network Cards]\r\n1=Realtek PCIe GbE Family Controller\r\nIP1=%s\r\n", c.ip.c_str());
    w.Write(base + ".hwi", hwi, when);

    std::string ins = "[General]\r\nAllSoft=";
    // Each program is listed with a 75% chance, so the list may be empty.
    for (const auto& sw : kSoftware)
      if (r.Chance(75))
        ins += Fmt("%s$HV$%s$HV$%s$HV$%d MB$ENT$", sw[0], sw[1], date.c_str(), r.Range(2, 900));
    w.Write(base + ".ins", ins, when);

    std::string brw, mem, hvreg;
    for (int l = 0; l < 40; ++l)
      brw += Fmt("%s %02d:%02d  http://site%d.example/page/%d\r\n", date.c_str(), 8 + l / 6, l * 7 % 60,
                 r.Range(1, 30), l);
    w.Write(base + ".brw", brw, when);
    for (int l = 0; l < 12; ++l) mem += Fmt("C:\\Windows\\System32\\svc%02d.exe\t\tClean\r\n", l);
    w.Write(base + ".mem", mem, when);
    for (int l = 1; l <= 3; ++l) hvreg += Fmt("HVREG%d,%s,%d MB\r\n", l, date.c_str(), r.Range(40, 300));
    w.Write(base + ".hvreg", hvreg, when);

    // The date comes first, then eight module lines, each ending in "$ENTER$"; Hex32 adds 32 hex
    // digits from four draws.
    std::string modv = date + "$ENTER$";
    for (int m = 0; m < 8; ++m)
      modv += Fmt("%s,module%d.dll,C:\\Program Files\\App\\module%d.dll,-,Mirelund Software,%s,App,"
                  "Helper library,%s$ENTER$",
                  date.c_str(), m, m, date.c_str(), Hex32(r).c_str());
    w.Write(base + ".modv", modv, when);

    // Three sections split by "$SEP$": the shared folders, one access line (or "No Report" for 30%
    // of clients), and four timed file entries.
    std::string lan = "LAN Monitor Report$ENT$C:\\Shared$ENT$D:\\Projects$ENT$$SEP$";
    lan += r.Chance(30) ? std::string("No Report") : date + "$ENT$10:12$HV$C:\\Shared\\plan.docx$HV$127.0.0.9$ENT$";
    lan += "$SEP$" + date + "$ENT$";
    for (int l = 0; l < 4; ++l)
      lan += Fmt("%02d:%02d$HV$D:\\Projects\\file%d.xlsx$HV$127.0.%d.%d$ENT$", 9 + l, l * 11, l, r.Range(0, 9),
                 r.Range(1, 250));
    w.Write(base + ".lan", lan, when);

    std::string apc = "txtRepData=";
    for (int a = 0; a < 5; ++a)
      apc += Fmt("C:\\Program%%20Files\\Tool%d\\tool%d.exe$HV$%s$HV$tool%d.exe$HV$%d$HV$Tool%%20%d$HV$tool%d$HV$"
                 "Mirelund%%20(c)$HV$Utility$HV$%s 09:00$HV$x$HV$x$HV$x$HV$x$HV$%s 17:%02d$HV$$ENT$",
                 a, a, a % 2 ? "Blocked" : "Allowed", a, r.Range(1, 40), a, a, date.c_str(), date.c_str(),
                 r.Range(0, 59));
    // Placed in a per-key APPCON folder and named by the report date.
    w.Write(perPc + "/" + c.key + "/APPCON/" + date + ".apc", apc, when);
  }
}

void WriteDemoCommands(const FleetOptions& o, const Fleet& fleet) {
  sqlite3* db = nullptr;
  const std::string path = DataFolder(o) + "/TQCommands.DB";
  // The old file is deleted first, so every run starts from an empty table.
  std::filesystem::remove(path);
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot make " + path);
  const char* create =
      "CREATE TABLE Commands(CmdID INTEGER PRIMARY KEY NOT NULL, CommandName VARCHAR(50),CommandInDate DATETIME, "
      "KeyNo VARCHAR(12), StatusId INT, StatusString VARCHAR(512), ResultRecdDate DATETIME, PCName VARCHAR(80));";
  sqlite3_exec(db, create, nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  // A NULL id lets SQLite assign the next CmdID.
  sqlite3_prepare_v2(db, "INSERT INTO Commands VALUES(NULL, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
  const time_t now = o.now ? o.now : time(nullptr);
  // The fixed seed gives the same fleet the same commands every time.
  Rng r(7);
  const char* kinds[][2] = {{"KILL", "Process killed: notepad.exe"},
                            {"LIST", "Process list sent"},
                            {"BLOCK", "Process blocked: game.exe"},
                            {"Install VevoVirUruvoda", "Web control installed"}};
  // All inserts go into one transaction.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  // Nothing is inserted for an empty fleet, but the empty table is still created.
  for (int i = 0; i < 24 && !fleet.clients.empty(); ++i) {
    const FleetClient& c = fleet.clients[static_cast<size_t>(r.Range(0, static_cast<int>(fleet.clients.size()) - 1))];
    // Command kinds cycle in order, one per row, repeating every four rows.
    const auto& kind = kinds[i % 4];
    // Row i is placed (24 - i) * 3 hours back, so row 0 is 72 hours ago and row 23 is 3 hours ago;
    // its result follows 30 to 900 seconds later.
    const std::tm in = Local(now - (24 - i) * 3 * 3600);
    const std::tm out = Local(now - (24 - i) * 3 * 3600 + r.Range(30, 900));
    const std::string fired = Fmt("%d-%02d-%02d %02d:%02d:%02d", in.tm_year + 1900, in.tm_mon + 1, in.tm_mday,
                                  in.tm_hour, in.tm_min, in.tm_sec);
    const std::string got = Fmt("%d-%02d-%02d %02d:%02d:%02d", out.tm_year + 1900, out.tm_mon + 1, out.tm_mday,
                                out.tm_hour, out.tm_min, out.tm_sec);
    // Rows 20 to 23 keep status 0, with a null result text and date.
    const bool answered = i < 20;  // the newest are still waiting
    sqlite3_bind_text(st, 1, kind[0], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, fired.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, c.key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, answered ? 1 : 0);
    if (answered) {
      sqlite3_bind_text(st, 5, kind[1], -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 6, got.c_str(), -1, SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(st, 5);
      sqlite3_bind_null(st, 6);
    }
    sqlite3_bind_text(st, 7, c.host.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // The reset lets the statement run again; every value is bound afresh each round.
    sqlite3_reset(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void WriteDemoFleet(const std::string& root, int clients) {
  // The old value is copied because setenv may invalidate the pointer getenv returned.
  const char* old = std::getenv("CORVANE_ROOT");
  std::string saved = old ? old : "";
  // The writers map their paths through CORVANE_ROOT, so the fleet lands under root.
  setenv("CORVANE_ROOT", root.c_str(), 1);
  FleetOptions o;
  o.clients = clients;
  o.seed = 2026;
  const Fleet fleet = WriteFleet(o);
  WriteFleetReports(o, fleet);
  WriteDemoCommands(o, fleet);
  // Restores the previous root, or unsets it when there was none.
  if (old)
    setenv("CORVANE_ROOT", saved.c_str(), 1);
  else
    unsetenv("CORVANE_ROOT");
}

// machine_ is constructed before the application, the resources and the dialog.
ClientListDialog::ClientListDialog() : machine_(std::make_unique<MachineRoot>()) {
  corvane::ui::EnsureApplication();
  corvane::res::InstallResources();
  dlg_ = std::make_unique<CCorvaneDlg>();
  // snprintf copies the data folder, cut to the buffer size.
  std::snprintf(dlg_->m_szDataFolder, sizeof dlg_->m_szDataFolder, "%s", kDataDir);
  g_pMainDlg = dlg_.get();
  InsertClientColumns(dlg_->m_lstClients);
}

ClientListDialog::~ClientListDialog() {
  // The watcher is stopped before the dialog is destroyed.
  dlg_->StopStatusWatcher();
  // Cleared only if it still names this dialog, so a pointer set by a newer fixture is kept.
  if (g_pMainDlg == dlg_.get()) g_pMainDlg = nullptr;
  dlg_.reset();
}

std::vector<std::string> ClientListDialog::logLines() const {
  std::vector<std::string> lines;
  std::ifstream in(corvane::MapPath(kConsoleLogFile));
  std::string line;
  while (std::getline(in, line)) {
    // A trailing carriage return is dropped so CRLF lines compare as plain text; a missing log
    // gives an empty list.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace corvane::test
