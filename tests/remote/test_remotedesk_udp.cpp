// The remote-desktop request: the reply rule, the viewer's command line,
// and the "Remote" button in the running main window against a fake agent.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/registry.h"
#include "remote/remotedesk.h"
#include "tests/mainwindow/main_dialog_run.h"
#include "tests/remote/remote_hub.h"
#include "tests/support/companion.h"
#include "tests/support/fake_agent.h"
#include "tests/support/machine_root.h"
#include "tests/support/transcript.h"
#include "ui/testing.h"

using namespace corvane::test;
namespace uitest = corvane::ui::test;

namespace {

// Checks the remote-desktop request at three levels: the reply rule AcceptRemoteReply, the viewer
// command line from ViewerCommandLine, and the whole click path in a running CCorvaneDlg. In the
// button tests FakeAgent records each datagram and can answer from a chosen address. MessageScript
// feeds answers to the dialog's questions and records their texts. CountingWaiter records each
// pause, and the companion log records any program started. Inside must wrap each run so that the
// list holds exactly one marked row with rowIp and a key, and so that the log and the recorded
// texts start empty.
constexpr const char* kIp = "127.0.6.1";
constexpr const char* kAsk = "Do you want to consent with client?       ";
constexpr const char* kFail = "Failed to take remote of client        ";

// The table pins the rule: a reply is accepted only from the expected address, without regard to
// case, when it lies inside the word sent. So "NOPERM" passes for "REMOTE_NOPERM", but
// "REMOTE_NOPERM" fails for "REMOTE". An empty reply, one with an embedded NUL and a 1024-byte one
// are all refused.
TEST(RemoteReply, Acceptance) {
  const struct {
    std::string reply;
    const char* from;
    const char* word;
    bool accepted;
  } cases[] = {
      {"REMOTE", kIp, "REMOTE", true},
      {"remote", kIp, "REMOTE", true},
      {"REMOTE", kIp, "REMOTE_NOPERM", true},  // inside the word sent
      {"NOPERM", kIp, "REMOTE_NOPERM", true},
      {"REMOTE_NOPERM", kIp, "REMOTE", false},
      {"OK", kIp, "REMOTE", false},
      {"REMOTE", "127.0.6.2", "REMOTE", false},  // another address
      {"", kIp, "REMOTE", false},                // empty
      {std::string("REM\0TE", 6), kIp, "REMOTE", false},
      {std::string(1024, 'R'), kIp, "REMOTE", false},
  };
  for (const auto& c : cases) {
    // Only the first 20 characters of the reply go into the trace, which keeps the 1024-byte case
    // readable.
    SCOPED_TRACE(c.reply.substr(0, 20) + " " + c.from + " " + c.word);
    // The length comes from size(), not from the first NUL, so all six bytes of "REM\0TE" are
    // checked.
    EXPECT_EQ(AcceptRemoteReply(c.reply.data(), static_cast<int>(c.reply.size()), c.from, kIp, c.word), c.accepted);
  }
}

// The expected line quotes the path, which holds spaces, and puts the address after one space.
// Each rejected input breaks the dotted IPv4 form: empty, a host name, extra arguments, three
// parts, a quote, or an octet above 255.
TEST(RemoteViewer, CommandLineOnlyForDottedAddresses) {
  std::string cmd;
  ASSERT_TRUE(ViewerCommandLine("C:\\Program Files\\Halvorn\\DOROZADI.EXE", "127.0.6.1", &cmd));
  EXPECT_EQ(cmd, "\"C:\\Program Files\\Halvorn\\DOROZADI.EXE\" 127.0.6.1");
  for (const char* bad : {"", "pc-one", "127.0.6.1 -x", "127.0.6", "127.0.6.1\"", "255.255.255.256"})
    EXPECT_FALSE(ViewerCommandLine("C:\\v.exe", bad, &cmd)) << bad;
}

class RemoteButton : public ::testing::Test {
 protected:
  FakeAgent agent;
  MachineRoot root;
  MessageScript script{root.root()};
  // Records the length of every pause the request asks for; the tests compare these lengths
  // exactly.
  CountingWaiter waiter;
  // Held by the fixture so the dialog made by Inside lives until the next Inside or the end of the
  // test.
  std::unique_ptr<CCorvaneDlg> main;
  std::string viewer = std::string(kInstallDir) + "DOROZADI.EXE";
  // Copied into the row's address column by Inside; the address-filter test changes it before each
  // run.
  std::string rowIp = kIp;

  // A fresh main window each time: it runs once.
  void Inside(const std::function<void(CCorvaneDlg& dlg)>& inside) {
    main = std::make_unique<CCorvaneDlg>();
    CCorvaneDlg& dlg = *main;
    RunMainDialog(dlg, [&](CCorvaneDlg&) {
      dlg.OnUpdateView();  // a list view, where "Remote" shows
      // The list is emptied first, so the inserted row is the only one. Its column 1 holds the
      // address and column 3 the key.
      dlg.m_lstClients.DeleteAllItems();
      int row = dlg.m_lstClients.InsertItem(0, "1", 2);
      dlg.m_lstClients.SetItemText(row, 1, rowIp.c_str());
      dlg.m_lstClients.SetItemText(row, 3, "KEYREMOTE001");
      dlg.m_lstClients.SetSelectionMark(row);
      // An empty log file means later log() searches see only lines from this run.
      root.writeFile("C:\\QK\\HVUPDCLI.Log", "");
      // Clearing here drops any texts shown while the window opened, so script.texts() holds only
      // the click's messages.
      script.clear();
      inside(dlg);
    });
  }
  // Until the button is back (the request has ended).
  // The button's click, as the button sends it.
  static void ClickRemote(CCorvaneDlg& dlg) {
    // Delivers, through a synchronous SendMessage, the WM_COMMAND the button would send: control
    // id 1018, BN_CLICKED and the button's window handle.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1018, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.m_btnRemote.m_hWnd));
  }
  // Pumps in 10 ms steps, so the default 10000 ms gives 1000 steps. It succeeds only when the
  // button is enabled and RemoteRequestRunning is false at the same check.
  bool WaitForButton(CCorvaneDlg& dlg, int ms = 10000) {
    for (int i = 0; i < ms / 10; ++i) {
      uitest::Pump(10);
      if (dlg.m_btnRemote.IsWindowEnabled() && !RemoteRequestRunning()) return true;
    }
    return false;
  }
  // An absent log reads as an empty string, so a search then simply finds nothing.
  std::string log() const { return root.exists("C:\\QK\\HVUPDCLI.Log") ? root.readFile("C:\\QK\\HVUPDCLI.Log") : ""; }
};

// Without InstallCompanion the viewer is absent and only a log line results, as the missing-viewer
// case shows.
TEST_F(RemoteButton, AnAcceptedRequestStartsTheViewer) {
  InstallCompanion(viewer);
  const struct {
    int answer;
    const char* word;
    DWORD pause;
  } cases[] = {{6, "REMOTE", 12000}, {7, "REMOTE_NOPERM", 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    agent.clear();
    waiter.waits.clear();
    // Removing the companions log keeps the first case's viewer start out of the second case's
    // count.
    std::remove(root.hostPath("C:\\QK\\companions.log").c_str());
    Inside([&](CCorvaneDlg& dlg) {
      script.answers({c.answer});
      ClickRemote(dlg);
      EXPECT_FALSE(dlg.m_btnRemote.IsWindowEnabled());
      ASSERT_TRUE(agent.waitFor(1, 5000));
      EXPECT_EQ(agent.texts(), std::vector<std::string>{c.word});
      EXPECT_EQ(agent.datagrams()[0].to, kIp);
      // "REMOTE" is accepted for both words, since it also lies inside "REMOTE_NOPERM".
      FakeAgent::replyFrom(kIp, "REMOTE");
      EXPECT_TRUE(WaitForButton(dlg));
      EXPECT_EQ(waiter.waits, std::vector<DWORD>{c.pause});
      EXPECT_FALSE(dlg.m_picBusy.IsWindowVisible());
    });
    EXPECT_EQ(script.texts(), std::vector<std::string>{kAsk});
    std::vector<CompanionStart> starts;
    // Polls up to 100 times with 20 ms between reads, about two seconds, for the start record.
    for (int i = 0; i < 100 && starts.empty(); ++i) {
      starts = ReadCompanionLog();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].name, "DOROZADI.EXE");
    EXPECT_EQ(starts[0].args, std::vector<std::string>{kIp});
    // The consent flag ends at 1 only after answer 6.
    EXPECT_EQ(g_nRemoteConsent, c.answer == 6 ? 1 : 0);
  }
}

TEST_F(RemoteButton, RefusalsAndFailures) {
  // Another answer to the question: nothing sent, the button stays usable.
  Inside([&](CCorvaneDlg& dlg) {
    script.answers({2});
    ClickRemote(dlg);
    EXPECT_TRUE(dlg.m_btnRemote.IsWindowEnabled());
    // Answer 2 is IDCANCEL; no datagram goes out within 300 ms.
    EXPECT_FALSE(agent.waitFor(1, 300));
  });
  EXPECT_EQ(script.texts(), std::vector<std::string>{kAsk});
  // No marked row.
  Inside([&](CCorvaneDlg& dlg) {
    // A mark of -1 means no row is chosen. The only message is the selection prompt, with no
    // consent question.
    dlg.m_lstClients.SetSelectionMark(-1);
    ClickRemote(dlg);
  });
  EXPECT_EQ(script.texts(), std::vector<std::string>{"Please select the PC, that you want to take on remote"});
  // A reply from another address, an "OK", or none: the failure message.
  for (const char* from : {"127.0.6.9", kIp, ""}) {
    SCOPED_TRACE(from);
    agent.clear();
    Inside([&](CCorvaneDlg& dlg) {
      script.answers({7});
      ClickRemote(dlg);
      ASSERT_TRUE(agent.waitFor(1, 5000));
      // The wrong address sends a word that would otherwise pass. The right address sends "OK",
      // which is not inside the word. The empty entry sends nothing, so the request runs out on
      // its own.
      if (*from) FakeAgent::replyFrom(from, std::string(from) == kIp ? "OK" : "REMOTE_NOPERM");
      EXPECT_TRUE(WaitForButton(dlg));
    });
    EXPECT_EQ(script.texts(), (std::vector<std::string>{kAsk, kFail}));
    // No pause is taken, since pauses come only after an accepted reply.
    EXPECT_TRUE(waiter.waits.empty());
  }
  EXPECT_NE(log().find("RecvFrom : "), std::string::npos);
}

TEST_F(RemoteButton, AMissingViewerShowsNothingAndIsLogged) {
  Inside([&](CCorvaneDlg& dlg) {
    // No viewer is installed here, so acceptance adds no message box, only a log line.
    script.answers({7});
    ClickRemote(dlg);
    ASSERT_TRUE(agent.waitFor(1, 5000));
    FakeAgent::replyFrom(kIp, "REMOTE");
    EXPECT_TRUE(WaitForButton(dlg));
  });
  EXPECT_EQ(script.texts(), std::vector<std::string>{kAsk});
  // The expected text matches the log byte for byte, including the doubled backslash before the
  // file name.
  EXPECT_NE(log().find("Remote viewer not found :C:\\Program Files\\Halvorn\\\\DOROZADI.EXE"), std::string::npos)
      << log();
}

// The address filter of every other send to an agent holds here too.
TEST_F(RemoteButton, AddressesNoAgentCanHaveAreNeverSentTo) {
  for (const char* ip : {"0.0.0.0", "0.1.2.3", "224.0.0.1", "240.0.0.1"}) {
    SCOPED_TRACE(ip);
    agent.clear();
    rowIp = ip;
    Inside([&](CCorvaneDlg& dlg) {
      script.answers({7});
      ClickRemote(dlg);
      EXPECT_TRUE(WaitForButton(dlg));
      EXPECT_NE(log().find(std::string("Error in notifying :") + ip + "\r\n"), std::string::npos) << log();
    });
    EXPECT_FALSE(agent.waitFor(1, 300));
    EXPECT_EQ(script.texts(), std::vector<std::string>{kAsk});
  }
}

TEST_F(RemoteButton, ClosingMidRequestEndsItsWaits) {
  Inside([&](CCorvaneDlg& dlg) {
    script.answers({6});
    ClickRemote(dlg);
    ASSERT_TRUE(agent.waitFor(1, 5000));
    EXPECT_TRUE(RemoteRequestRunning());
    const auto start = std::chrono::steady_clock::now();
    StopRemoteRequest();
    // StopRemoteRequest must return within one second, even though no reply has come.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(RemoteRequestRunning());
  });
  // A stopped request says nothing.
  EXPECT_EQ(script.texts(), std::vector<std::string>{kAsk});
}

}  // namespace
