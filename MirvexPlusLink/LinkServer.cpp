#include "LinkServer.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "LinkFolder.h"
#include "platform/SafeFileWriter.h"

namespace {

// Events handled per OnReadable (at most one of them a request) before the
// event loop gets its turn again.
constexpr int kEventsPerTurn = 64;

void SendReply(int fd, int32_t command, const LinkSharedBlock& block) {
  uint8_t packet[link_packet::kReplyPacketBytes];
  link_packet::EncodeReplyPacket(command, block, packet);
  // The caller may have gone; its reply is then lost, nothing else.
  ssize_t n;
  do {
    n = send(fd, packet, sizeof packet, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
}

// The idle check runs this often while connections are open.
constexpr long kTickNanoseconds = 200 * 1000 * 1000;

void ArmTicker(int ticker, bool on) {
  itimerspec timing{};
  if (on) {
    timing.it_value.tv_nsec = kTickNanoseconds;
    timing.it_interval.tv_nsec = kTickNanoseconds;
  }
  timerfd_settime(ticker, 0, &timing, nullptr);
}

// True when the connection's request has not arrived (nothing to read yet).
bool SentNothing(int fd) {
  uint8_t byte;
  return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

bool Watch(int poller, int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  return epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

LinkServer::~LinkServer() {
  for (const Connection& c : connections_) close(c.Fd);
  if (listener_ >= 0) {
    close(listener_);
    unlink(path_.c_str());
    mirvex::ForgetOnSignal(signalSlot_);
  }
  if (ticker_ >= 0) close(ticker_);
  if (poller_ >= 0) close(poller_);
}

bool LinkServer::Start(std::string& reason) {
  const std::string folder = link_folder::PrivateFolder(true, reason);
  if (folder.empty()) return false;
  const std::string path = link_folder::SocketPath(folder, static_cast<uint32_t>(getpid()));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    reason = path + ": the path is too long for a socket";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A socket of this name is left from an ended process that had this id.
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
  // A program ended by a signal leaves no socket behind.
  signalSlot_ = mirvex::RemoveOnSignal(path);
  auto fail = [&](const std::string& why) {
    reason = why;
    mirvex::ForgetOnSignal(signalSlot_);
    return false;
  };

  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const std::string why = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return fail(why);
  }
  // The folder already keeps others out; the socket itself is the user's too.
  if (chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0) {
    const std::string why = path + ": " + std::strerror(errno);
    close(fd);
    unlink(path.c_str());
    return fail(why);
  }
  poller_ = epoll_create1(EPOLL_CLOEXEC);
  ticker_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (poller_ < 0 || ticker_ < 0 || !Watch(poller_, fd) || !Watch(poller_, ticker_)) {
    const std::string why = std::string("link events: ") + std::strerror(errno);
    close(fd);
    unlink(path.c_str());
    return fail(why);
  }
  listener_ = fd;
  path_ = path;
  return true;
}

void LinkServer::OnReadable() {
  if (listener_ < 0 || serving_) return;
  // One event at a time: serving one may close or reuse the descriptor that
  // a later event of the same batch names.
  for (int turn = 0; turn < kEventsPerTurn; ++turn) {
    epoll_event event{};
    const int n = epoll_wait(poller_, &event, 1, 0);
    if (n <= 0) return;
    if (event.data.fd == listener_) {
      Accept();
    } else if (event.data.fd == ticker_) {
      uint64_t ticks;
      while (read(ticker_, &ticks, sizeof ticks) > 0) {
      }
      CloseIdle();
    } else if (Serve(event.data.fd)) {
      // One request a turn: what it did (a window it resized) may have to
      // settle before the next one, which waits readable meanwhile.
      return;
    }
  }
}

void LinkServer::Accept() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool sameUser =
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
    // Full: the oldest connection that has sent nothing makes room, so
    // that held connections never keep a caller that sends from its turn.
    if (sameUser && connections_.size() >= MaxConnections) {
      const auto idle = std::find_if(connections_.begin(), connections_.end(),
                                     [](const Connection& c) { return SentNothing(c.Fd); });
      if (idle != connections_.end()) Drop(idle->Fd);
    }
    if (!sameUser || connections_.size() >= MaxConnections || !Watch(poller_, fd)) {
      close(fd);
      continue;
    }
    connections_.push_back({fd, std::chrono::steady_clock::now()});
    if (connections_.size() == 1) ArmTicker(ticker_, true);
  }
}

bool LinkServer::Serve(int fd) {
  uint8_t packet[link_packet::kReceiveBytes];
  iovec part{packet, sizeof packet};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  ssize_t n;
  do {
    n = recvmsg(fd, &message, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  if (n <= 0) {  // ended or failed before sending anything
    Drop(fd);
    return false;
  }
  const size_t size = static_cast<size_t>(n);
  link_packet::Header header;
  if (size >= link_packet::kHeaderBytes) header = link_packet::DecodeHeader(packet);
  // A packet that is cut, malformed or not what its header says runs
  // nothing and is answered with a failed reply.
  const bool wellFormed = (message.msg_flags & MSG_TRUNC) == 0 && size >= link_packet::kHeaderBytes &&
                          header.Magic == link_packet::kMagic &&
                          header.ByteCount == size - link_packet::kHeaderBytes;
  LinkReply reply;
  if (wellFormed && handler_) {
    LinkCopyData copyData;
    copyData.Command = header.Command;
    copyData.ByteCount = header.ByteCount;
    copyData.Data = packet + link_packet::kHeaderBytes;
    copyData.Reply = &reply;
    serving_ = true;
    try {
      handler_(copyData);
    } catch (...) {
      reply = LinkReply();
    }
    serving_ = false;
  }
  SendReply(fd, header.Magic == link_packet::kMagic ? header.Command : 0,
            reply.Written ? reply.Block : LinkSharedBlock());
  Drop(fd);
  return wellFormed && handler_;
}

void LinkServer::Drop(int fd) {
  epoll_ctl(poller_, EPOLL_CTL_DEL, fd, nullptr);
  close(fd);
  connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                    [fd](const Connection& c) { return c.Fd == fd; }),
                     connections_.end());
  if (connections_.empty()) ArmTicker(ticker_, false);
}

void LinkServer::CloseIdle() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<int> idle;
  for (const Connection& c : connections_) {
    if (now - c.Since < IdleLimit) continue;
    // A request that waited its turn behind a long one is still served.
    if (SentNothing(c.Fd)) idle.push_back(c.Fd);
  }
  for (int fd : idle) Drop(fd);
}
