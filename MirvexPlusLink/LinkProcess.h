#pragma once
// The link class: one object carries one link call. The link library uses its
// sending side (find the running program, send the request on a fresh
// connection, read the reply); the program uses its receiving side (parse an
// incoming request, write the reply into the connection's reply slot).
#include <cstdint>
#include <string>
#include <vector>

#include "LinkProtocol.h"

class LinkProcess {
 public:
  LinkProcess();
  // Closes the connection when one is open.
  ~LinkProcess();
  LinkProcess(const LinkProcess&) = delete;
  LinkProcess& operator=(const LinkProcess&) = delete;

  // Sending side, in calling order.
  void SetCommand(int32_t code) { Command = code; }
  // The request's parameter and text. A text the record cannot carry whole
  // (256 bytes or more, or an embedded NUL) is refused: false, and nothing
  // may be sent.
  bool SetRequest(int32_t param, const std::string& text);
  // Finds the program (the first of ExeNames, in order, that a process of
  // this user with a link socket runs under; the lowest process id of those),
  // connects, checks that the peer is that process of this user, and sends
  // the request. False when no program is found or the request could not be
  // sent.
  bool FindAndSend();
  // Waits for the reply on the connection into SharedBlock; false when the
  // connection ended without a well-formed reply.
  bool ReadReply();
  const LinkSharedBlock& GetSharedBlock() const { return SharedBlock; }
  void CloseConnection();

  // Receiving side. False for a null message; otherwise Command is set from
  // it (also when the size check then fails), and when its byte count is the
  // record's size the record is taken and the result is true.
  bool ParseRequest(const LinkCopyData* copyData);
  bool IsCommand(int32_t code) const { return Command == code; }
  void SetRequestRecord(const LinkRequestRecord& record) { Request = record; }
  void SetSharedBlock(const LinkSharedBlock& block) { SharedBlock = block; }
  LinkSharedBlock& GetSharedBlock() { return SharedBlock; }
  // The request text: the bytes before the first NUL of the record's text.
  // False when there is no NUL within its bytes or the text is not valid
  // UTF-8.
  bool GetRequestText(std::string& text) const;
  // Writes SharedBlock into the reply slot of the parsed message; false when
  // there is none.
  bool WriteReply();

  int32_t GetCommand() const { return Command; }
  uint32_t GetProcessId() const { return ProcessId; }
  const LinkRequestRecord& GetRequest() const { return Request; }

  // The first of `pids` that is a process of this user whose executable's
  // base name is `name`; 0 for none.
  static uint32_t FindProcessId(const char* name, const std::vector<uint32_t>& pids);
  // The process ids of the link sockets in `folder`, ascending.
  static std::vector<uint32_t> ListeningProcessIds(const std::string& folder);

  const char* const ExeNames[3] = {"MirvexPlus", "MirvexPlus_x64", "MirvexPlus_Demo"};

 private:
  uint32_t ProcessId = 0;
  int32_t Command = 0;
  LinkRequestRecord Request;
  LinkSharedBlock SharedBlock;
  int connection_ = -1;
  LinkReply* replySlot_ = nullptr;
};
