// Disk information page: the exact page of a two-disk PC, escaping, broken
// entries, and both ways in (client row, PC name).
#include "reports/diskinfo.h"

#include <gtest/gtest.h>


#include "tests/services/push_hub.h"
#include "tests/support/shell_record.h"
#include "tests/support/test_clock.h"

using namespace corvane::test;

namespace {

// kKey names the hardware file, and the page is always written to kPage.
constexpr const char* kKey = "KEYAAAAAAA01";
constexpr const char* kPage = "C:\\QK\\DiskInfo.htm";
const std::string kHwi = std::string(kDataDir) + "\\TQNEWREPORTS\\" + kKey + ".hwi";

// The fixed page start. The only parts that change from page to page come after kTableHead.
const char* const kHead =
    R"(<html><head><style type="text/css">.outer-div{border: 1px solid #BCBCBC;height: 11px;width: 200px;background-color: #E6E6E6;text-align: left;}.inner-div{height: 11px;background-color: #26A0DA;width: 30%;}.hdd-label{font-family: Verdana;font-size: 14px;font-weight: bold;color: #186DB4;}.usage{font-family: Verdana;font-size: 11px;}.default{font-family: Verdana;font-size: 14px;}</style></head><body>)";
// The date comes from the pinned clock, 7 March 2025, written day first.
const char* const kTableHead =
    R"(<table><tr><td align="left" valign="top" class="field-head"><b>Disk Space Information [07/03/2025]</b> &nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp</td><td align="left" valign="top"><b>:</b> &nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp</td><td align="left" valign="top"><span id="frmHw_lblDisk">)";
// The text between the last disk and the backup path, which ends the page.
const char* const kTail =
    R"(</span></table><hr><table><br/><tr><td align="left" valign="top" class="field-head"><b>Halvorn Data Backup Path &nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp</td><td align="left" valign="top"><b>:</b> &nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp</td><td align="left" valign="top"><span class='hdd-label'>)";

// ShellRecord logs each shell call made under the hub root. The pinned clock keeps the date in
// kTableHead fixed.
class DiskInfo : public ::testing::Test {
 protected:
  PushHub hub;
  ShellRecord shell{hub.root.root()};
  PinnedClock clock{2025, 3, 7, 12, 0, 0};

  // The page up to where the disk sections start, with host and ip inserted.
  std::string Header(const std::string& host, const std::string& ip) {
    return std::string(kHead) + " &nbspPC Name &nbsp&nbsp: " + host + "<br/> &nbspIP Address : " + ip +
           "</br><br/><hr><br/>" + kTableHead;
  }
};

// A drive entry is free#total#percent and its bar width is 100 minus the percent: C: 10 gives 90%,
// and D: 9 gives 91% in another colour. E: has only two fields and is skipped, F: 150 gives 0%,
// and Note is no drive. An hr separates the disks but does not follow the last one.
TEST_F(DiskInfo, TwoDisksPageAndShellCall) {
  hub.root.writeFile(kHwi,
                     "[HWInfo]\r\nHDDCount=2\r\n[Disk1]\r\nName=Disk One\r\nSize=500 GB\r\nC:=50 GB#500 GB#10\r\n"
                     "Note=not a drive\r\n[Disk2]\r\nName=Disk Two\r\nSize=1 TB\r\nD:=9 GB#100 GB#9\r\n"
                     "E:=1 GB#2 GB\r\nF:=x#y#150\r\n");
  ASSERT_TRUE(BuildDiskInfoPage("PC-A", "127.0.1.1", kKey, "D:\\Backup"));
  const std::string expect =
      Header("PC-A", "127.0.1.1") +
      "<span class='hdd-label'>Hard Disk Drive: 1</span><br /><span class='default'>Name : Disk One</span><br />"
      "<span class='default'>Size &nbsp&nbsp: 500 GB</span><br/><br/>"
      "Drive C:<div class='outer-div'><div class='inner-div' style='width:90%'></div></div>"
      "<span class='usage'>50 GB free of 500 GB</span><br /><br /><hr>"
      "<span class='hdd-label'>Hard Disk Drive: 2</span><br /><span class='default'>Name : Disk Two</span><br />"
      "<span class='default'>Size &nbsp&nbsp: 1 TB</span><br/><br/>"
      "Drive D:<div class='outer-div'><div class='inner-div' style='width:91%;background-color: #E17198;'></div>"
      "</div><span class='usage'>9 GB free of 100 GB</span><br /><br />"
      "Drive F:<div class='outer-div'><div class='inner-div' style='width:0%'></div></div>"
      "<span class='usage'>x free of y</span><br /><br />" +
      kTail + "D:\\Backup</span></td></tr></table></body></html>";
  EXPECT_EQ(hub.read(kPage), expect);
  // The page is then opened through one shell "open" call.
  EXPECT_EQ(shell.lines(), std::vector<std::string>{"open|C:\\QK\\DiskInfo.htm|"});
}

TEST_F(DiskInfo, InsertedTextsAreEscapedAndCountsBounded) {
  // HDDCount is 2000000000, but the file has only two sections, so at most two disks are drawn.
  hub.root.writeFile(kHwi, "[HWInfo]\r\nHDDCount=2000000000\r\n[Disk1]\r\nName=<b>&\r\n");
  // The host, IP, disk name and backup path are escaped: < > & ' " become entities.
  ASSERT_TRUE(BuildDiskInfoPage("<script>x</script>", "1'2\"", kKey, "a&b"));
  const std::string page = hub.read(kPage);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("PC Name &nbsp&nbsp: &lt;script&gt;x&lt;/script&gt;<br/> &nbspIP Address : 1&#39;2&quot;"),
            std::string::npos);
  EXPECT_NE(page.find("Name : &lt;b&gt;&amp;</span>"), std::string::npos);
  EXPECT_NE(page.find("'>a&amp;b</span>"), std::string::npos);
  // Two sections in the file: no more than two disks.
  EXPECT_NE(page.find("Hard Disk Drive: 2"), std::string::npos);
  EXPECT_EQ(page.find("Hard Disk Drive: 3"), std::string::npos);
}

// Without a hardware file the page still carries the PC header and the backup path, with no disk
// sections in between.
TEST_F(DiskInfo, MissingHardwareFileStillShowsThePc) {
  ASSERT_TRUE(BuildDiskInfoPage("PC-A", "127.0.1.1", kKey, "-"));
  EXPECT_EQ(hub.read(kPage), Header("PC-A", "127.0.1.1") + kTail + "-</span></td></tr></table></body></html>");
}

// The name must map to a key in the AllClients ini. An unknown name, or a value that is not a key,
// returns false with no page and no shell call. A known name takes its backup path from the
// BKPPATH of its .bkp file.
TEST_F(DiskInfo, ByPcNameNeedsAnAllClientsEntry) {
  const std::string all = std::string(kDataDir) + "\\AllClients.ini";
  hub.root.writeFile(all, "[Clients]\r\nPC-A=KEYAAAAAAA01\r\nPC-BAD=..\\..\\x\r\n");
  hub.root.writeFile(std::string(kDataDir) + "\\TQNEWREPORTS\\KEYAAAAAAA01.bkp", "[BKPSETTING]\r\nBKPPATH=E:\\Bk\r\n");
  EXPECT_FALSE(ShowDiskInfoForPcName("PC-NONE", "127.0.1.9"));
  EXPECT_FALSE(ShowDiskInfoForPcName("PC-BAD", "127.0.1.8"));
  EXPECT_FALSE(hub.root.exists(kPage));
  EXPECT_TRUE(shell.lines().empty());
  ASSERT_TRUE(ShowDiskInfoForPcName("PC-A", "127.0.1.1"));
  EXPECT_NE(hub.read(kPage).find("'>E:\\Bk</span>"), std::string::npos);
  EXPECT_EQ(shell.lines(), std::vector<std::string>{"open|C:\\QK\\DiskInfo.htm|"});
}

// With no row marked nothing is built. Otherwise the page takes the host from column 2 and the
// backup path from column 23 of the marked row.
TEST_F(DiskInfo, ClientRowMenuBuildsTheRowsPage) {
  CListCtrl& list = hub.dlg.m_lstClients;
  hub.dlg.OnDiskInformation();  // no row: no page
  EXPECT_FALSE(hub.root.exists(kPage));
  EXPECT_TRUE(shell.lines().empty());
  const int row = hub.addRow(kKey, "127.0.1.1", false);
  list.SetItemText(row, 2, "PC-ROW");
  list.SetItemText(row, 23, "F:\\Safe");
  list.SetSelectionMark(row);
  hub.dlg.OnDiskInformation();
  const std::string page = hub.read(kPage);
  EXPECT_NE(page.find("PC Name &nbsp&nbsp: PC-ROW<br/> &nbspIP Address : 127.0.1.1</br>"), std::string::npos);
  EXPECT_NE(page.find("'>F:\\Safe</span>"), std::string::npos);
}

}  // namespace
