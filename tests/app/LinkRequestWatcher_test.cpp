// Link requests that reach the program together, over its real socket: a
// request that sizes the window holds the next one until the window has
// settled, and that wait runs no event loop inside the socket's handler; a
// request waits for a running command however long it runs.
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include "app/CommandEnvelope.h"
#include "core/CGraphDrawCore.h"
#include "MirvexPlusLink/LinkFolder.h"
#include "MirvexPlusLink/LinkProtocol.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;

// One request sent on a connection of its own, as the link library sends
// it; -1 when it could not be sent.
int SendRequest(int32_t command, const std::string& text) {
  std::string reason;
  const std::string path = link_folder::SocketPath(link_folder::PrivateFolder(false, reason), getpid());
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  LinkRequestRecord record;
  std::strncpy(record.Text, text.c_str(), sizeof record.Text - 1);
  uint8_t packet[link_packet::kRequestPacketBytes];
  link_packet::EncodeRequestPacket(command, record, packet);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      send(fd, packet, sizeof packet, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof packet)) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// The reply on `fd` once it has come, without waiting for it.
bool TakeReply(int fd, LinkSharedBlock& block) {
  uint8_t packet[link_packet::kReceiveBytes];
  if (recv(fd, packet, sizeof packet, MSG_DONTWAIT) != static_cast<ssize_t>(link_packet::kReplyPacketBytes))
    return false;
  block = link_packet::DecodeReply(packet + link_packet::kHeaderBytes);
  return true;
}

// A timer that calls `Tick`.
class CallTimer : public wxTimer {
 public:
  explicit CallTimer(std::function<void()> tick) : tick_(std::move(tick)) {}
  void Notify() override { tick_(); }

 private:
  std::function<void()> tick_;
};

// Runs an event loop as the program's main loop runs (not the tests' pump,
// which yields) until `done` holds or the time is up.
bool RunLoopUntil(const std::function<bool()>& done) {
  wxGUIEventLoop loop;
  const auto end = std::chrono::steady_clock::now() + mirvex::test::kStateWait;
  bool held = false;
  CallTimer check([&] {
    held = done();
    if (held || std::chrono::steady_clock::now() > end) loop.Exit();
  });
  check.Start(10);
  loop.Run();
  return held;
}

TEST(LinkRequestWatcher, ARequestAfterAResizingOneWaitsWithoutANestedLoop) {
  TempDir dir;
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(s.Camera().WindowSizeChangeFlg);
  MessageBoxRecorder boxes;
  CMirvexPlusDrawView& view = s.View();
  ASSERT_NE(view.GetClientSize(), wxSize(600, 450));
  const std::string settings = dir.File("size.MirvexSetting");
  mirvex::test::WriteBytes(settings, "[Window]\nWindowSize=600 450\n");
  // How deep in the loop's dispatching a timer runs, outside commands
  // (whose long reads keep the windows drawn).
  unsigned deepest = 0;
  CallTimer timer([&] {
    if (!CommandEnvelope::Running()) deepest = std::max(deepest, static_cast<unsigned>(g_main_depth()));
  });
  timer.Start(5);
  // Both wait on the socket before the program's loop turns again.
  const int sizing = SendRequest(CmdReadDrawSetting, settings);
  const int counting = SendRequest(CmdGetNumberOfData, "");
  ASSERT_GE(sizing, 0);
  ASSERT_GE(counting, 0);
  LinkSharedBlock sized, counted;
  bool sizedBack = false, countedBack = false;
  wxSize sizeAtCount;
  EXPECT_TRUE(RunLoopUntil([&] {
    sizedBack = sizedBack || TakeReply(sizing, sized);
    if (!countedBack && TakeReply(counting, counted)) {
      countedBack = true;
      sizeAtCount = view.GetClientSize();
    }
    return sizedBack && countedBack;
  }));
  timer.Stop();
  close(sizing);
  close(counting);
  EXPECT_EQ(sized.OkFlg, 1);
  EXPECT_EQ(counted.OkFlg, 1);
  EXPECT_EQ(counted.IntValues[0], 1);
  // The count came from the settled window at its new size.
  EXPECT_EQ(sizeAtCount, wxSize(600, 450));
  // Every tick ran straight from the loop (depth 1), none from a loop
  // turned inside a handler.
  EXPECT_EQ(deepest, 1u);
  EXPECT_TRUE(boxes.Texts.empty());
}

// A request sent while a command runs its own loop (as a dialog of the
// command does) for longer than the settle limit waits for the command's
// end and is then answered; a request handed to the window while a command
// runs is refused with a reply that says why.
TEST(LinkRequestWatcher, ARequestWaitsForARunningCommandPastTheLimit) {
  constexpr int kLimitSeconds = 1;
  setenv("MIRVEX_SETTLE_LIMIT_SECONDS", std::to_string(kLimitSeconds).c_str(), 1);
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  CMirvexPlusDrawView& view = s.View();
  int counting = -1;
  LinkSharedBlock counted;
  bool countedInCommand = false;
  LinkReply refused;
  ASSERT_TRUE(CommandEnvelope::Run(view, 0, [&](CGraphDrawCore&, std::vector<std::string>&) {
    counting = SendRequest(CmdGetNumberOfData, "");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3 * kLimitSeconds);
    RunLoopUntil([&] {
      countedInCommand = countedInCommand || TakeReply(counting, counted);
      return std::chrono::steady_clock::now() > end;
    });
    LinkRequestRecord record;
    uint8_t bytes[link_packet::kRequestBytes];
    link_packet::EncodeRequest(record, bytes);
    LinkCopyData copyData;
    copyData.Command = CmdGetNumberOfData;
    copyData.ByteCount = link_packet::kRequestBytes;
    copyData.Data = bytes;
    copyData.Reply = &refused;
    view.OnLinkData(&copyData);
    return true;
  }));
  ASSERT_GE(counting, 0);
  EXPECT_FALSE(countedInCommand);
  EXPECT_TRUE(RunLoopUntil([&] { return TakeReply(counting, counted); }));
  close(counting);
  EXPECT_EQ(counted.OkFlg, 1);
  EXPECT_EQ(counted.IntValues[0], 1);
  EXPECT_TRUE(refused.Written);
  EXPECT_EQ(refused.Block.OkFlg, 0);
  EXPECT_STREQ(refused.Block.Text, "要求を実行していません: コマンドを実行中です。");
  EXPECT_TRUE(boxes.Texts.empty());
}

}  // namespace
