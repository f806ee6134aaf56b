/*
 * Exports the link commands as functions with C linkage, each of which makes one complete round
 * trip to the running program. The exported functions only choose a command code, a number and a
 * text; the helpers above them build the request, wait for the answer and reduce it to success or
 * failure, with an integer or a name where one is asked for. Nothing is kept between calls. The
 * forms ending in 2 use plain C types and return 1 or 0, while the others pass std::string and
 * references and so need a C++ caller with a matching library. A failure does not tell whether the
 * program was absent or refused the command.
 */
#include "MirvexPlusLink.h"

#include <cstring>

#include "LinkProcess.h"

namespace {

// One link call. False when the text cannot be sent whole, no program runs
// or no reply came; `reply` is then untouched.
bool Call(int32_t command, int32_t param, const std::string& text, LinkSharedBlock& reply) {
  // A new object for each call means a new connection, and its destructor closes that connection
  // on every way out.
  LinkProcess link;
  link.SetCommand(command);
  // The order matters: a refused text stops the call before anything is looked up or sent, and a
  // reply is awaited only once the request has gone out. The wait has no time limit, so a slow
  // command holds the caller until it is done.
  if (!link.SetRequest(param, text) || !link.FindAndSend() || !link.ReadReply()) return false;
  reply = link.GetSharedBlock();
  return true;
}

bool Run(int32_t command, int32_t param, const std::string& text) {
  LinkSharedBlock reply;
  // A reply that arrives is not yet success; the program must also have set the flag to exactly 1.
  return Call(command, param, text, reply) && reply.OkFlg == 1;
}

// A "2" form's text; a null pointer is no text and fails the call.
bool Run2(int32_t command, int32_t param, const char* text) {
  // The pointer is tested first because a std::string must not be built from null.
  return text && Run(command, param, std::string(text));
}

bool GetInt(int32_t command, int& value) {
  // Set in advance, so -1 is what the caller sees when no reply comes. After a reply with a failed
  // flag the value is whatever element 0 held, so it counts only when the result is true.
  value = -1;
  LinkSharedBlock reply;
  if (!Call(command, 0, std::string(), reply)) return false;
  value = reply.IntValues[0];
  return reply.OkFlg == 1;
}

bool GetText(int32_t command, int32_t param, std::string& text) {
  LinkSharedBlock reply;
  if (!Call(command, param, std::string(), reply)) return false;
  // The reply's text may fill all 256 bytes without a NUL, so the length is capped at the field's
  // size. The string is replaced even when the flag reports failure, but stays untouched when no
  // reply came.
  text.assign(reply.Text, strnlen(reply.Text, sizeof reply.Text));
  return reply.OkFlg == 1;
}

int AsBool(bool ok) { return ok ? 1 : 0; }

}  // namespace

extern "C" {

// The path is sent exactly as given; a relative one is not made absolute on this side. One of 256
// bytes or more fails without a connection being made.
bool ReadData(std::string path) { return Run(CmdReadData, 0, path); }
bool ReadDataAdd(std::string path) { return Run(CmdReadDataAdd, 0, path); }
bool WriteDataAll(std::string path) { return Run(CmdWriteDataAll, 0, path); }
bool WriteData(int dataIndex, std::string path) { return Run(CmdWriteData, dataIndex, path); }
bool ChangeData(int dataIndex, std::string path) { return Run(CmdChangeData, dataIndex, path); }
bool DeleteData(int dataIndex) { return Run(CmdDeleteData, dataIndex, std::string()); }
bool ReadDrawSetting(std::string path) { return Run(CmdReadDrawSetting, 0, path); }
bool WriteDrawSetting(std::string path) { return Run(CmdWriteDrawSetting, 0, path); }
bool ReadDataSetting(int dataIndex, std::string path) { return Run(CmdReadDataSetting, dataIndex, path); }
bool WriteDataSetting(int dataIndex, std::string path) { return Run(CmdWriteDataSetting, dataIndex, path); }
bool GetNumberOfData(int& count) { return GetInt(CmdGetNumberOfData, count); }
// For index 2 this sends Param 2 with an empty text, and the name comes back in the reply's Text.
bool GetDataName(int dataIndex, std::string& name) { return GetText(CmdGetDataName, dataIndex, name); }
bool SetDataName(int dataIndex, std::string name) { return Run(CmdSetDataName, dataIndex, name); }
// The group index goes as decimal text; std::to_string ignores the locale.
bool SetDataGroupIndex(int dataIndex, int groupIndex) {
  return Run(CmdSetDataGroupIndex, dataIndex, std::to_string(groupIndex));
}
bool AddGroupData(std::string name) { return Run(CmdAddGroupData, 0, name); }
bool SetGroupDataName(int groupIndex, std::string name) { return Run(CmdSetGroupDataName, groupIndex, name); }
bool GetGroupDataName(int groupIndex, std::string& name) { return GetText(CmdGetGroupDataName, groupIndex, name); }
bool SetGroupDataDrawFlg(int groupIndex, bool drawFlg) {
  // The flag travels as text because Param already holds the group index.
  return Run(CmdSetGroupDataDrawFlg, groupIndex, drawFlg ? "1" : "0");
}
bool DeleteGroupData(int groupIndex) { return Run(CmdDeleteGroupData, groupIndex, std::string()); }
bool SetGroupDataCurrentIndex(int groupIndex) { return Run(CmdSetGroupDataCurrentIndex, groupIndex, std::string()); }
bool GetGroupDataCurrentIndex(int& groupIndex) { return GetInt(CmdGetGroupDataCurrentIndex, groupIndex); }
bool WriteImage(std::string path) { return Run(CmdWriteImage, 0, path); }
bool WriteSelectMarkerData(std::string path) { return Run(CmdWriteSelectMarkerData, 0, path); }
bool WriteAnimationVideo(std::string path) { return Run(CmdWriteAnimationVideo, 0, path); }

int ReadData2(const char* path) { return AsBool(Run2(CmdReadData, 0, path)); }
int ReadDataAdd2(const char* path) { return AsBool(Run2(CmdReadDataAdd, 0, path)); }
int WriteDataAll2(const char* path) { return AsBool(Run2(CmdWriteDataAll, 0, path)); }
int WriteData2(int dataIndex, const char* path) { return AsBool(Run2(CmdWriteData, dataIndex, path)); }
int ChangeData2(int dataIndex, const char* path) { return AsBool(Run2(CmdChangeData, dataIndex, path)); }
int DeleteData2(int dataIndex) { return AsBool(DeleteData(dataIndex)); }
int ReadDrawSetting2(const char* path) { return AsBool(Run2(CmdReadDrawSetting, 0, path)); }
int WriteDrawSetting2(const char* path) { return AsBool(Run2(CmdWriteDrawSetting, 0, path)); }
int ReadDataSetting2(int dataIndex, const char* path) { return AsBool(Run2(CmdReadDataSetting, dataIndex, path)); }
int WriteDataSetting2(int dataIndex, const char* path) { return AsBool(Run2(CmdWriteDataSetting, dataIndex, path)); }
// A null count is allowed: the command still runs and only the result is returned. Otherwise
// *count is written on failure too, as -1 when no reply came.
int GetNumberOfData2(int* count) {
  int value = -1;
  const bool ok = GetInt(CmdGetNumberOfData, value);
  if (count) *count = value;
  return AsBool(ok);
}
int SetDataGroupIndex2(int dataIndex, int groupIndex) { return AsBool(SetDataGroupIndex(dataIndex, groupIndex)); }
int AddGroupData2(const char* name) { return AsBool(Run2(CmdAddGroupData, 0, name)); }
int SetGroupDataName2(int groupIndex, const char* name) { return AsBool(Run2(CmdSetGroupDataName, groupIndex, name)); }
// Copies the name into the caller's buffer, where size counts the terminating NUL: with size 8 a
// name of up to 7 bytes fits, and one of 8 bytes fails.
int GetGroupDataName2(int groupIndex, char* name, int size) {
  // A buffer of fewer than 4 bytes is left untouched.
  if (!name || size < 4) return 0;
  std::string text;
  LinkSharedBlock reply;
  // Without a reply the buffer keeps its old content, whereas a failed reply or a name that is too
  // long leaves an empty string, so only a result of 1 means there is a name to read.
  if (!Call(CmdGetGroupDataName, groupIndex, std::string(), reply)) return 0;
  text.assign(reply.Text, strnlen(reply.Text, sizeof reply.Text));
  // A name that does not fit whole is not cut: the caller gets nothing.
  if (reply.OkFlg != 1 || text.size() >= static_cast<size_t>(size)) {
    name[0] = '\0';
    return 0;
  }
  std::memcpy(name, text.c_str(), text.size() + 1);
  return 1;
}
int SetGroupDataDrawFlg2(int groupIndex, int drawFlg) {
  // Only the value 1 switches drawing on; 2 or -1 is sent as "0", unlike the usual C reading of
  // nonzero as true.
  return AsBool(Run(CmdSetGroupDataDrawFlg, groupIndex, drawFlg == 1 ? "1" : "0"));
}
int DeleteGroupData2(int groupIndex) { return AsBool(DeleteGroupData(groupIndex)); }
int SetGroupDataCurrentIndex2(int groupIndex) { return AsBool(SetGroupDataCurrentIndex(groupIndex)); }
int GetGroupDataCurrentIndex2(int* groupIndex) {
  int value = -1;
  const bool ok = GetInt(CmdGetGroupDataCurrentIndex, value);
  // As with the count, a null pointer skips the store but not the call.
  if (groupIndex) *groupIndex = value;
  return AsBool(ok);
}
int WriteImage2(const char* path) { return AsBool(Run2(CmdWriteImage, 0, path)); }
int WriteSelectMarkerData2(const char* path) { return AsBool(Run2(CmdWriteSelectMarkerData, 0, path)); }
int WriteAnimationVideo2(const char* path) { return AsBool(Run2(CmdWriteAnimationVideo, 0, path)); }

}  // extern "C"
