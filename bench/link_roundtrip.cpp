// Round trip of a link call: GetNumberOfData2 through the link library to a
// stand-in of the program (this tool again, run under the program's name, with
// a handler that only answers), every call finding the program in /proc,
// connecting and exchanging one request and reply. The reference is one
// request and reply of the same sizes over a socket pair that stays open.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "BenchUtil.h"
#include "MirvexPlusLink/LinkFolder.h"
#include "MirvexPlusLink/LinkServer.h"
#include "MirvexPlusLink/MirvexPlusLink.h"

namespace {

constexpr int kCalls = 2000;

int Serve() {
  LinkServer server;
  std::string reason;
  if (!server.Start(reason)) {
    std::fprintf(stderr, "link server: %s\n", reason.c_str());
    return 1;
  }
  server.SetHandler([](const LinkCopyData& data) {
    data.Reply->Block.OkFlg = 1;
    data.Reply->Written = true;
  });
  for (;;) {
    pollfd p{server.Fd(), POLLIN, 0};
    if (poll(&p, 1, 1000) > 0) server.OnReadable();
    if (getppid() == 1) return 0;  // the benchmark has gone
  }
}

double PairReferenceMicroseconds() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return -1;
  std::thread peer([fd = fds[1]] {
    uint8_t buffer[link_packet::kReceiveBytes] = {};
    for (int i = 0; i < kCalls; ++i) {
      if (recv(fd, buffer, sizeof buffer, 0) <= 0) break;
      send(fd, buffer, link_packet::kReplyPacketBytes, 0);
    }
  });
  uint8_t packet[link_packet::kReceiveBytes] = {};
  bench::Timer timer;
  for (int i = 0; i < kCalls; ++i) {
    send(fds[0], packet, link_packet::kRequestPacketBytes, 0);
    recv(fds[0], packet, sizeof packet, 0);
  }
  const double us = timer.Seconds() * 1e6 / kCalls;
  peer.join();
  close(fds[0]);
  close(fds[1]);
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) return Serve();

  char folder[] = "/tmp/mirvex-link-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("XDG_RUNTIME_DIR", folder, 1);
  const std::string stand = std::string(folder) + "/MirvexPlus_Demo";
  {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::ofstream out(stand, std::ios::binary);
    out << in.rdbuf();
  }
  chmod(stand.c_str(), 0700);
  const pid_t child = fork();
  if (child == 0) {
    execl(stand.c_str(), stand.c_str(), "--serve", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string socketPath = link_folder::SocketPath(std::string(folder) + "/MirvexPlus", child);
  for (int i = 0; i < 500 && access(socketPath.c_str(), F_OK) != 0; ++i) usleep(10000);

  int count = -1;
  if (!GetNumberOfData2(&count)) {
    std::fprintf(stderr, "the stand-in of the program did not answer\n");
  } else {
    bench::Timer timer;
    for (int i = 0; i < kCalls; ++i) GetNumberOfData2(&count);
    std::printf("link_roundtrip: %.1f us\n", timer.Seconds() * 1e6 / kCalls);
  }
  std::printf("socket_pair_roundtrip_reference: %.1f us\n", PairReferenceMicroseconds());

  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  unlink(socketPath.c_str());
  rmdir((std::string(folder) + "/MirvexPlus").c_str());
  unlink(stand.c_str());
  rmdir(folder);
  return 0;
}
