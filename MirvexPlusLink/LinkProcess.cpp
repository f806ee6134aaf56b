/*
 * Carries one command in either direction. To send, the command and request are set first; the
 * socket files in the user's link folder then give candidate process ids, one is picked by user
 * and executable name, and a new connection takes one request packet out and one reply packet
 * back. To receive, a message is parsed into the same members and the reply block is copied into
 * the slot the message points to. Both directions share Command, Request and SharedBlock, so a
 * later step relies on the earlier ones having succeeded.
 */
#include "LinkProcess.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "LinkFolder.h"
#include "platform/TextEncoding.h"

namespace {

// The executable's base name of a process; a replaced executable reads as
// "name (deleted)", which still names the program that runs.
std::string ExecutableBaseName(const std::string& procEntry) {
  char target[4096];
  const ssize_t n = readlink((procEntry + "/exe").c_str(), target, sizeof target - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating NUL, so the returned length has to bound the string.
  std::string path(target, static_cast<size_t>(n));
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    path.resize(path.size() - kDeleted.size());
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsSocket(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link that leads to a socket does not count as one.
  return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// One packet, retried when a signal interrupts the call.
bool SendPacket(int fd, const uint8_t* data, size_t size) {
  for (;;) {
    // With MSG_NOSIGNAL a peer that has gone away gives an error here instead of SIGPIPE, which by
    // default would end the calling program.
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<size_t>(n) == size;
    if (errno != EINTR) return false;
  }
}

}  // namespace

LinkProcess::LinkProcess() = default;

LinkProcess::~LinkProcess() { CloseConnection(); }

bool LinkProcess::SetRequest(int32_t param, const std::string& text) {
  Request.Param = param;
  // A text of 255 bytes still leaves room for its NUL; one of 256 does not. Param is already
  // stored when the text is refused, but Request.Text keeps its earlier content.
  if (text.size() >= LinkRequestRecord::kTextBytes || text.find('\0') != std::string::npos) return false;
  // Clearing the whole field supplies the terminating NUL and keeps the tail of a longer, earlier
  // text from being sent along.
  std::memset(Request.Text, 0, sizeof Request.Text);
  std::memcpy(Request.Text, text.data(), text.size());
  return true;
}

uint32_t LinkProcess::FindProcessId(const char* name, const std::vector<uint32_t>& pids) {
  const uid_t me = geteuid();
  for (uint32_t pid : pids) {
    const std::string path = "/proc/" + std::to_string(pid);
    struct stat st;
    // A process that has ended since its socket was listed fails the stat and is skipped. The
    // order of pids decides between several matches.
    if (stat(path.c_str(), &st) == 0 && st.st_uid == me && ExecutableBaseName(path) == name) return pid;
  }
  return 0;
}

std::vector<uint32_t> LinkProcess::ListeningProcessIds(const std::string& folder) {
  std::vector<uint32_t> pids;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return pids;
  while (const dirent* entry = readdir(dir)) {
    unsigned long pid = 0;
    char tail[8] = {};
    // "link.<pid>.sock" exactly
    if (std::sscanf(entry->d_name, "link.%lu%7s", &pid, tail) != 2 || std::strcmp(tail, ".sock") != 0 ||
        pid == 0 || pid > UINT32_MAX)
      continue;
    // sscanf is lenient: it takes "link.007.sock" as 7 and skips blanks before the tail. Building
    // the name again from the number, here "link.7.sock", and comparing it drops such spellings.
    if (link_folder::SocketPath(folder, static_cast<uint32_t>(pid)) != folder + "/" + entry->d_name) continue;
    if (IsSocket(folder + "/" + entry->d_name)) pids.push_back(static_cast<uint32_t>(pid));
  }
  closedir(dir);
  // readdir promises no order; sorting is what makes FindProcessId return the lowest matching id.
  std::sort(pids.begin(), pids.end());
  return pids;
}

bool LinkProcess::FindAndSend() {
  std::string reason;
  const std::string folder = link_folder::PrivateFolder(false, reason);
  if (folder.empty()) return false;
  // Only processes with a socket can be reached: a program of the right name
  // that is starting, or runs with its link off, is passed over. Looking at
  // the few sockets rather than every process keeps a call cheap.
  const std::vector<uint32_t> pids = ListeningProcessIds(folder);
  ProcessId = 0;
  // The name outranks the id: if 300 runs MirvexPlus_x64 and 900 runs MirvexPlus, 900 is chosen.
  for (const char* name : ExeNames) {
    ProcessId = FindProcessId(name, pids);
    if (ProcessId != 0) break;
  }
  if (ProcessId == 0) return false;

  // Any connection from an earlier call is closed first, or its descriptor would be lost when
  // connection_ is overwritten.
  CloseConnection();
  connection_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (connection_ < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = link_folder::SocketPath(folder, ProcessId);
  // The path must fit with its NUL, hence >= and the size + 1 in the copy; a longer one fails
  // rather than being cut to another name.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int rc;
  do {
    rc = connect(connection_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;
  // Only the process that was found, running as this user, is spoken to.
  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(connection_, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
      static_cast<uint32_t>(peer.pid) != ProcessId || peer.uid != geteuid())
    return false;

  uint8_t packet[link_packet::kRequestPacketBytes];
  link_packet::EncodeRequestPacket(Command, Request, packet);
  return SendPacket(connection_, packet, sizeof packet);
}

bool LinkProcess::ReadReply() {
  if (connection_ < 0) return false;
  uint8_t packet[link_packet::kReceiveBytes];
  ssize_t n;
  do {
    // This blocks with no time limit until a packet comes or the connection ends. A SOCK_SEQPACKET
    // socket delivers one whole packet per call, so no loop is needed to collect pieces.
    n = recv(connection_, packet, sizeof packet, 0);
  } while (n < 0 && errno == EINTR);
  // A full reply is 12 + 384 = 396 bytes. An ended connection gives 0 and an error -1, so this one
  // test refuses both, and SharedBlock stays as it was.
  if (n != static_cast<ssize_t>(link_packet::kReplyPacketBytes)) return false;
  const link_packet::Header header = link_packet::DecodeHeader(packet);
  if (header.Magic != link_packet::kMagic || header.Command != Command ||
      header.ByteCount != link_packet::kReplyBytes)
    return false;
  SharedBlock = link_packet::DecodeReply(packet + link_packet::kHeaderBytes);
  return true;
}

void LinkProcess::CloseConnection() {
  if (connection_ >= 0) close(connection_);
  // Resetting to -1 makes a second call, or the destructor after an explicit close, do nothing.
  connection_ = -1;
}

bool LinkProcess::ParseRequest(const LinkCopyData* copyData) {
  if (!copyData) return false;
  Command = copyData->Command;
  // The slot is kept before the size check, so WriteReply can still answer a request that is
  // refused below. It is a borrowed pointer and must outlive this object's use of it.
  replySlot_ = copyData->Reply;
  if (copyData->ByteCount != link_packet::kRequestBytes || !copyData->Data) return false;
  SetRequestRecord(link_packet::DecodeRequest(copyData->Data));
  return true;
}

bool LinkProcess::GetRequestText(std::string& text) const {
  // The text came off the wire as raw bytes, so the search for its end is limited to the field.
  const void* nul = std::memchr(Request.Text, '\0', sizeof Request.Text);
  if (!nul) return false;
  const std::string_view bytes(Request.Text, static_cast<size_t>(static_cast<const char*>(nul) - Request.Text));
  if (!mirvex::IsValidUtf8(bytes)) return false;
  text.assign(bytes);
  return true;
}

bool LinkProcess::WriteReply() {
  if (!replySlot_) return false;
  replySlot_->Block = SharedBlock;
  // LinkServer sends the block only when this flag is set; otherwise a default block with OkFlg 0
  // goes out.
  replySlot_->Written = true;
  return true;
}
