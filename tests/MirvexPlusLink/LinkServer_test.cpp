// The program's end of the link, served on this thread while a client on
// another thread talks to it over the real socket.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MirvexPlusLink/LinkFolder.h"
#include "MirvexPlusLink/LinkServer.h"
#include "TestSupport.h"

namespace {

using mirvex::test::ScopedEnv;
using mirvex::test::TempDir;

// A folder for XDG_RUNTIME_DIR, private to the user as the session's is.
class RuntimeDir {
 public:
  RuntimeDir() : env_("XDG_RUNTIME_DIR", dir_.Path().c_str()) { chmod(dir_.Path().c_str(), 0700); }
  const std::string& Path() const { return dir_.Path(); }

 private:
  // dir_ must stay declared before env_: members are built in this order, and env_ takes its value
  // from dir_'s path.
  TempDir dir_;
  ScopedEnv env_;
};

// SOCK_SEQPACKET keeps packet boundaries, so one send arrives as one packet. A failed connect is
// recorded as a test failure but the descriptor is still returned; the caller closes it.
int Connect(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

std::vector<uint8_t> RequestPacket(int32_t command, int32_t param) {
  std::vector<uint8_t> packet(link_packet::kRequestPacketBytes);
  LinkRequestRecord record;
  record.Param = param;
  link_packet::EncodeRequestPacket(command, record, packet.data());
  return packet;
}

// Serves on this thread until the client thread is done (or 20 seconds).
void ServeUntil(LinkServer& server, const std::atomic<bool>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < end) {
    // The 50 ms limit lets the loop look at done again when nothing arrives. OnReadable is called
    // on this thread, so the server and its handler need no lock against the test body.
    pollfd p{server.Fd(), POLLIN, 0};
    if (poll(&p, 1, 50) > 0) server.OnReadable();
  }
}

// Sends each packet on its own connection from another thread while the
// server is served here; the replies in order (empty for a closed one).
std::vector<std::vector<uint8_t>> Exchange(LinkServer& server, const std::vector<std::vector<uint8_t>>& packets) {
  // The client thread alone fills this list, and the caller's thread reads it only after the join.
  std::vector<std::vector<uint8_t>> replies;
  std::atomic<bool> done{false};
  std::thread client([&] {
    for (const std::vector<uint8_t>& packet : packets) {
      const int fd = Connect(server.GetPath());
      // With MSG_NOSIGNAL a connection already closed by the server gives an error here instead of
      // a SIGPIPE that would end the test program.
      send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
      // The buffer is larger than a reply packet, because recv on a packet socket drops what does
      // not fit. A reply that is too long therefore shows up in its size.
      std::vector<uint8_t> reply(2048);
      const ssize_t n = recv(fd, reply.data(), reply.size(), 0);
      // An orderly close (0) and an error (-1) both become an empty reply, which keeps replies and
      // packets at the same index.
      reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
      replies.push_back(reply);
      close(fd);
    }
    done = true;
  });
  ServeUntil(server, done);
  client.join();
  return replies;
}

LinkSharedBlock ReplyBlock(const std::vector<uint8_t>& packet) {
  EXPECT_EQ(packet.size(), link_packet::kReplyPacketBytes);
  // The expectation above does not stop the test, so a packet of the wrong size must return here
  // before decoding reads past its end.
  if (packet.size() != link_packet::kReplyPacketBytes) return LinkSharedBlock();
  const link_packet::Header header = link_packet::DecodeHeader(packet.data());
  EXPECT_EQ(header.Magic, link_packet::kMagic);
  EXPECT_EQ(header.ByteCount, link_packet::kReplyBytes);
  return link_packet::DecodeReply(packet.data() + link_packet::kHeaderBytes);
}

TEST(LinkServer, EachRequestIsAnsweredOnItsOwnConnection) {
  RuntimeDir runtime;
  // Held by pointer so that the server can be destroyed before the test ends and its socket looked
  // for afterwards.
  auto owned = std::make_unique<LinkServer>();
  LinkServer& server = *owned;
  std::string reason;
  ASSERT_TRUE(server.Start(reason)) << reason;
  EXPECT_EQ(server.GetPath(), runtime.Path() + "/MirvexPlus/link." + std::to_string(getpid()) + ".sock");
  struct stat st;
  ASSERT_EQ(lstat(server.GetPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(lstat((runtime.Path() + "/MirvexPlus").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::vector<int32_t> seen;
  server.SetHandler([&](const LinkCopyData& data) {
    seen.push_back(data.Command);
    const LinkRequestRecord record = link_packet::DecodeRequest(data.Data);
    // The command is already in seen and the reply is still unwritten at this point, so the client
    // must get a block with OkFlg 0.
    if (record.Param == 13) throw std::runtime_error("failed handler");
    data.Reply->Block.OkFlg = 1;
    data.Reply->Block.IntValues[0] = record.Param * 2;
    data.Reply->Written = true;
  });
  std::vector<uint8_t> wrongMagic = RequestPacket(50, 1);
  // The size stays right and one byte of the magic changes, so the magic alone is what gets this
  // packet refused. The three-byte packet further on is shorter than even the 12-byte header.
  wrongMagic[0] = 'X';
  const auto replies = Exchange(server, {RequestPacket(50, 4), RequestPacket(71, 13), wrongMagic,
                                         std::vector<uint8_t>(3, 1), RequestPacket(63, 5)});
  ASSERT_EQ(replies.size(), 5u);
  EXPECT_EQ(ReplyBlock(replies[0]).IntValues[0], 8);
  EXPECT_EQ(ReplyBlock(replies[0]).OkFlg, 1);
  // The reply's header repeats the command of its request, also when the handler threw.
  EXPECT_EQ(link_packet::DecodeHeader(replies[1].data()).Command, 71);
  for (size_t i : {1, 2, 3}) EXPECT_EQ(ReplyBlock(replies[i]).OkFlg, 0) << i;
  EXPECT_EQ(ReplyBlock(replies[4]).IntValues[0], 10) << "served on after a handler threw";
  EXPECT_EQ(seen, (std::vector<int32_t>{50, 71, 63})) << "malformed packets run nothing";

  // The path is copied first, since the server that holds it is gone after the reset.
  const std::string path = server.GetPath();
  owned.reset();
  EXPECT_NE(lstat(path.c_str(), &st), 0) << "the socket goes with the server";
}

TEST(LinkServer, SilentConnectionsAreClosed) {
  RuntimeDir runtime;
  LinkServer server;
  server.IdleLimit = std::chrono::milliseconds(0);
  std::string reason;
  ASSERT_TRUE(server.Start(reason)) << reason;
  std::atomic<bool> done{false};
  // recv cannot return -2, so the value shows whether the client got that far. A timeout would
  // give -1, and only a close by the server gives 0.
  ssize_t got = -2;
  std::thread client([&] {
    const int fd = Connect(server.GetPath());
    // Shorter than the 20 seconds of ServeUntil, so a client left waiting gives up while the
    // server is still being served.
    timeval limit{15, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char byte;
    got = recv(fd, &byte, 1, 0);  // ends when the server closes the connection
    close(fd);
    done = true;
  });
  ServeUntil(server, done);
  client.join();
  EXPECT_EQ(got, 0);
}

// Connections held open without a request, far more than the server keeps,
// neither keep a caller that sends from its answer nor stay open for long.
TEST(LinkServer, HeldConnectionsNeitherBlockACallerNorStay) {
  RuntimeDir runtime;
  LinkServer server;
  std::string reason;
  ASSERT_TRUE(server.Start(reason)) << reason;
  server.SetHandler([](const LinkCopyData& data) {
    data.Reply->Block.OkFlg = 1;
    // Rounds 0, 1 and 2 give 1, 2 and 3; adding one keeps the first answer apart from the 0 of an
    // unfilled block.
    data.Reply->Block.IntValues[0] = link_packet::DecodeRequest(data.Data).Param + 1;
    data.Reply->Written = true;
  });
  std::atomic<bool> done{false};
  std::vector<int> held;
  std::vector<int32_t> answers;
  int closedHeld = 0;
  std::thread client([&] {
    auto ask = [&](int32_t param) {
      const int fd = Connect(server.GetPath());
      timeval limit{10, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      const std::vector<uint8_t> packet = RequestPacket(50, param);
      send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
      std::vector<uint8_t> reply(2048);
      const ssize_t n = recv(fd, reply.data(), reply.size(), 0);
      close(fd);
      // Anything but a whole reply packet, a timeout included, is noted as -1, so answers gets one
      // entry per round.
      answers.push_back(n == static_cast<ssize_t>(link_packet::kReplyPacketBytes)
                            ? link_packet::DecodeReply(reply.data() + link_packet::kHeaderBytes).IntValues[0]
                            : -1);
    };
    for (int round = 0; round < 3; ++round) {
      // The client keeps these descriptors open through all three rounds, 300 in the end, so the
      // end of stream counted below can come only from the server.
      for (int i = 0; i < 100; ++i) held.push_back(Connect(server.GetPath()));
      ask(round);
    }
    // Every held connection is closed by the server within a few seconds.
    for (int fd : held) {
      timeval limit{8, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      char byte;
      if (recv(fd, &byte, 1, 0) == 0) ++closedHeld;
      close(fd);
    }
    done = true;
  });
  ServeUntil(server, done);
  client.join();
  EXPECT_EQ(answers, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(closedHeld, 300);
}

// A program ended by SIGTERM or SIGHUP leaves no socket behind (the handler
// removes it); the signal still ends the program.
TEST(LinkServer, TheSocketGoesWithAProgramEndedBySignal) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    RuntimeDir runtime;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LinkServer server;
      std::string reason;
      // The byte is written only after Start succeeded, so the parent's read returns once the
      // socket exists. _exit leaves without running the copied test program's exit handlers.
      if (!server.Start(reason) || write(ready[1], "r", 1) != 1) _exit(1);
      // The child never leaves this loop by itself, so the server's destructor does not run and
      // cannot be what removes the socket.
      for (;;) pause();
    }
    // With the parent's write end closed, a child that exits early makes the read return 0 instead
    // of blocking.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    const std::string socketPath = link_folder::SocketPath(runtime.Path() + "/MirvexPlus", static_cast<uint32_t>(child));
    struct stat st;
    ASSERT_EQ(lstat(socketPath.c_str(), &st), 0) << socketPath;
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    kill(child, sig);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFSIGNALED holds only for a death by the signal itself; a handler that removed the socket
    // and then called exit would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    EXPECT_NE(lstat(socketPath.c_str(), &st), 0);
    // errno comes from the lstat just above, so no call may be put between them. ENOENT tells a
    // removed socket from a path that could not be looked up.
    EXPECT_EQ(errno, ENOENT);
  }
}

TEST(LinkFolder, OnlyAPrivateFolderOfTheUserIsUsed) {
  RuntimeDir runtime;
  const std::string folder = runtime.Path() + "/MirvexPlus";
  std::string reason;
  EXPECT_EQ(link_folder::PrivateFolder(false, reason), "") << "missing and not made";
  EXPECT_EQ(link_folder::PrivateFolder(true, reason), folder);
  // Group access is enough for refusal, even though the folder belongs to the user; it is not set
  // back to 0700.
  ASSERT_EQ(chmod(folder.c_str(), 0750), 0);
  // Cleared so that a text found below must come from the refusal that follows.
  reason.clear();
  EXPECT_EQ(link_folder::PrivateFolder(true, reason), "");
  EXPECT_NE(reason, "");
  LinkServer server;
  EXPECT_FALSE(server.Start(reason));
  EXPECT_FALSE(server.IsRunning());

  // A symbolic link to a private folder is not taken for the folder.
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  // The target is itself a private folder of the user, which leaves the link as the one ground for
  // refusal.
  const std::string target = runtime.Path() + "/elsewhere";
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(symlink(target.c_str(), folder.c_str()), 0);
  EXPECT_EQ(link_folder::PrivateFolder(true, reason), "");
}

TEST(LinkFolder, FallsBackWhereTheRuntimeFolderIsUnset) {
  ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
  std::string reason;
  const std::string uid = std::to_string(geteuid());
  // The expected folder depends on the machine: a user with ID 1000 gets /run/user/1000/MirvexPlus
  // if /run/user/1000 exists, else /tmp/MirvexPlus-1000.
  const std::string expected = access(("/run/user/" + uid).c_str(), F_OK) == 0
                                   ? "/run/user/" + uid + "/MirvexPlus"
                                   : "/tmp/MirvexPlus-" + uid;
  EXPECT_EQ(link_folder::PrivateFolder(true, reason), expected) << reason;
}

}  // namespace
