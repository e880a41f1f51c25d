/*
 * Builds an HTML page describing one PC's disks and backup folder, then writes it to a fixed path
 * and opens it with the shell. ShowDiskInfoForPcName looks up the PC's key number in
 * "AllClients.ini" and its backup path in the PC's .bkp file, then calls BuildDiskInfoPage. That
 * function checks the key number and gets the markup from DiskInfoPageText. DiskInfoPageText reads
 * the disk count and the "Disk<n>" sections of the PC's .hwi file. Every text taken from the files
 * is HTML-escaped before it goes into the page.
 */
#include "reports/diskinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/hub.h"
#include "services/log.h"
#include "services/settingspush.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/timeutil.h"
#include "services/reportfiles.h"

namespace {

constexpr const char* kPage = "C:\\QK\\DiskInfo.htm";

// Replaces the five characters that carry meaning in HTML, so names and paths from report files
// cannot open tags or end attributes; for example "A&B<1>" becomes "A&amp;B&lt;1&gt;".
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The buffer is one byte larger than size, so the result holds at most size characters. When the
// key is missing, the result is def.
std::string Profile(const char* section, const char* key, const char* def, size_t size, const std::string& path) {
  std::vector<char> buf(size + 1);
  GetPrivateProfileStringA(section, key, def, buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
  return buf.data();
}

}  // namespace

std::string DiskInfoPageText(const char* pcName, const char* ip, const char* keyNo, const char* backupPath) {
  std::string page =
      "<html><head><style type=\"text/css\">.outer-div{border: 1px solid #BCBCBC;height: 11px;width: 200px;"
      "background-color: #E6E6E6;text-align: left;}.inner-div{height: 11px;background-color: #26A0DA;width: 30%;}"
      ".hdd-label{font-family: Verdana;font-size: 14px;font-weight: bold;color: #186DB4;}.usage{font-family: "
      "Verdana;font-size: 11px;}.default{font-family: Verdana;font-size: 14px;}</style></head><body>";
  page += " &nbspPC Name &nbsp&nbsp: " + Escaped(pcName) + "<br/> &nbspIP Address : " + Escaped(ip) +
          "</br><br/><hr><br/>";
  SYSTEMTIME now;
  GetLocalTime(&now);
  char line[256];
  snprintf(line, sizeof line, "Disk Space Information [%02d/%02d/%04d]", now.wDay, now.wMonth, now.wYear);
  page += "<table><tr><td align=\"left\" valign=\"top\" class=\"field-head\"><b>";
  page += line;
  page +=
      "</b> &nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp</td><td align=\"left\" valign=\"top\"><b>:"
      "</b> &nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp</td><td align=\"left\" valign=\"top\"><span "
      "id=\"frmHw_lblDisk\">";

  char hwi[1400];
  snprintf(hwi, sizeof hwi, "%s\\TQNEWREPORTS\\%s.hwi", g_pMainDlg->m_szDataFolder, keyNo);
  // The count is only the agent's claim; it is capped below by the number of sections the file
  // really has.
  long long disks = GetPrivateProfileIntA("HWInfo", "HDDCount", 0, hwi);
  // A count beyond the file's sections names no disk the agent reported.
  std::vector<char> names(1 << 16);
  DWORD got;
  // GetPrivateProfileSectionNames returns buffer size minus two when the list did not fit. The
  // buffer starts at 64 KiB and grows fourfold until the whole list fits.
  while ((got = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), hwi)) ==
         names.size() - 2)
    names.resize(names.size() * 4);
  long long sections = 0;
  // Walks the NUL-separated names up to the empty one; for "HWInfo\0Disk1\0Disk2\0\0" the count is
  // 3.
  for (DWORD i = 0; i < got && names[i]; i += static_cast<DWORD>(strlen(names.data() + i)) + 1) ++sections;
  // With HDDCount=5 and three sections in the file, the loop covers Disk1 to Disk3 only.
  disks = std::min(disks, sections);

  for (long long n = 1; n <= disks; ++n) {
    char section[32];
    snprintf(section, sizeof section, "Disk%lld", n);
    snprintf(line, sizeof line, "Hard Disk Drive: %lld", n);
    page += "<span class='hdd-label'>";
    page += line;
    page += "</span><br />";
    // The name is cut to 63 characters and shows "-" when the key is missing; the size is handled
    // the same way, cut to 31.
    page += "<span class='default'>Name : " + Escaped(Profile(section, "Name", "-", 63, hwi)) + "</span><br />";
    page += "<span class='default'>Size &nbsp&nbsp: " + Escaped(Profile(section, "Size", "-", 31, hwi)) +
            "</span><br/><br/>";
    for (const std::string& entry : corvane::reports::ReadWholeSection(section, hwi)) {
      const size_t eq = entry.find('=');
      // Only whole entries "C:=free#total#percent" draw a bar.
      if (eq == std::string::npos || std::count(entry.begin() + eq, entry.end(), '#') < 2) continue;
      corvane::reports::HardwarePartition part;
      if (!corvane::reports::ParsePartitionEntry(entry, &part)) continue;
      // The bar shows the used share: a free percent of 20 gives a width of "80%". A percent
      // outside 0 to 100 is clamped, so the bar never overflows its box.
      const int used = std::clamp(100 - part.freePercent, 0, 100);
      char width[16];
      snprintf(width, sizeof width, "%d%%", used);
      page += "Drive " + Escaped(part.letter) + "<div class='outer-div'><div class='inner-div' style='width:" + width;
      // When more than 90% is used, the inner bar's colour is overridden.
      if (used > 90) page += ";background-color: #E17198;";
      page += "'></div></div><span class='usage'>" + Escaped(part.free) + " free of " + Escaped(part.total) +
              "</span><br /><br />";
    }
    // Rules separate disks; no rule is added after the last one.
    if (n < disks) page += "<hr>";
  }
  page += "</span></table><hr><table>";
  page += "<br/><tr><td align=\"left\" valign=\"top\" class=\"field-head\"><b>";
  page +=
      "Halvorn Data Backup Path &nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp"
      "&nbsp&nbsp</td><td align=\"left\" valign=\"top\"><b>:</b> &nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp"
      "&nbsp&nbsp</td><td align=\"left\" valign=\"top\">";
  page += "<span class='hdd-label'>" + Escaped(backupPath) + "</span></td></tr></table></body></html>";
  return page;
}

BOOL BuildDiskInfoPage(const char* pcName, const char* ip, const char* keyNo, const char* backupPath) {
  // This check runs before anything is read or written. The logged key is cut to 64 characters.
  if (!IsUsableKeyNo(keyNo)) {
    char line[128];
    snprintf(line, sizeof line, "Disk information: no file for key number :%.64s", keyNo ? keyNo : "");
    WriteLog(line);
    return FALSE;
  }
  const std::string page = DiskInfoPageText(pcName, ip, keyNo, backupPath);
  // "wb" replaces any earlier page completely.
  FILE* file = corvane::WinFopen(kPage, "wb");
  if (!file) return FALSE;
  const bool written = fwrite(page.data(), 1, page.size(), file) == page.size();
  // Both the full write and the close must succeed; a short write or a failed close returns FALSE,
  // and nothing is opened.
  if (fclose(file) != 0 || !written) return FALSE;
  // The shell's result is not checked; TRUE means the page was written.
  ShellExecuteA(nullptr, "open", kPage, nullptr, nullptr, SW_SHOWMAXIMIZED);
  return TRUE;
}

BOOL ShowDiskInfoForPcName(const char* pcName, const char* ip) {
  char allClients[1400];
  snprintf(allClients, sizeof allClients, "%s\\AllClients.ini", g_pMainDlg->m_szDataFolder);
  char keyNo[16];
  // "-" is the default for a name without an entry. The 16-byte buffer keeps at most 15 characters
  // of the key number.
  GetPrivateProfileStringA("Clients", pcName, "-", keyNo, sizeof keyNo, allClients);
  if (strcmp(keyNo, "-") == 0 || !IsUsableKeyNo(keyNo)) return FALSE;
  char bkp[1400];
  snprintf(bkp, sizeof bkp, "%s\\TQNEWREPORTS\\%s.bkp", g_pMainDlg->m_szDataFolder, keyNo);
  char backup[64];
  // The backup path shows "-" when the .bkp file or its key is missing, and it is cut to 63
  // characters.
  GetPrivateProfileStringA("BKPSETTING", "BKPPATH", "-", backup, sizeof backup, bkp);
  return BuildDiskInfoPage(pcName, ip, keyNo, backup);
}
