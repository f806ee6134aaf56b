#pragma once
// The program's end of the link: a listening AF_UNIX SOCK_SEQPACKET socket in
// the user's private link folder, one request per connection. Everything
// runs on the caller's thread: Fd() becomes readable when something waits,
// and OnReadable() handles it without blocking. A request runs the handler,
// then its reply goes back on the same connection; connections of another
// user are closed unread, and a connection that sends nothing is closed
// after a second or when a newer one needs its place.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LinkProtocol.h"

class LinkServer {
 public:
  using Handler = std::function<void(const LinkCopyData& copyData)>;

  LinkServer() = default;
  // Closes every connection and removes the socket.
  ~LinkServer();
  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  // Makes the folder, binds link.<pid>.sock (mode 0600) and listens. False
  // with `reason` when the folder is not private or the socket cannot be
  // made; the link then stays off.
  bool Start(std::string& reason);
  bool IsRunning() const { return listener_ >= 0; }
  const std::string& GetPath() const { return path_; }
  // Readable when a connection, a request or the idle check waits.
  int Fd() const { return poller_; }
  void SetHandler(Handler handler) { handler_ = std::move(handler); }
  // Handles what waits: new connections, ended and idle connections, and
  // at most one request (it runs the handler once, then the connection is
  // answered and closed); a later request keeps Fd() readable.
  void OnReadable();

  // A connection that has sent no request for this long is closed (a
  // caller sends its one packet right after connecting).
  std::chrono::milliseconds IdleLimit = std::chrono::seconds(1);
  // At this many connections the oldest that has sent nothing is closed for
  // a new one; a new one is closed at once only when every other holds a
  // request waiting its turn.
  size_t MaxConnections = 64;

 private:
  struct Connection {
    int Fd = -1;
    std::chrono::steady_clock::time_point Since;
  };
  void Accept();
  // True when the request ran the handler.
  bool Serve(int fd);
  void Drop(int fd);
  void CloseIdle();

  int listener_ = -1;
  int poller_ = -1;
  int ticker_ = -1;
  int signalSlot_ = -1;  // the socket's entry in the signal clean-up table
  bool serving_ = false;  // a handler runs (its message boxes may pump events)
  std::string path_;
  Handler handler_;
  std::vector<Connection> connections_;
};
