// Requests of the link library: each runs like the matching user command on
// this graph, and one reply (ok flag, name text or first integer) goes into
// the request's reply slot.
#include <charconv>
#include <cstring>
#include <exception>

#include "CGraphDrawCore.h"
#include "BinaryGraphFiles.h"
#include "SettingFiles.h"
#include "MirvexPlusLink/LinkProcess.h"
#include "platform/TextEncoding.h"
#include "resources/UiResources.h"

namespace {

// The link's own messages: the text `key` ("Link" + what failed) naming the
// detail.
std::string Message(const CGraphDrawCore& core, const char* key, const std::string& detail) {
  return mirvex::UiText(core.Language, key, {detail});
}

// A decimal integer with an optional sign and nothing else, read the same in
// every locale.
bool ParseIndex(const std::string& text, int& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  if (begin == end || *begin == '+') return false;
  const auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// The reply's text: `text` cut at a character boundary to what the field
// holds with its NUL.
void SetReplyText(LinkSharedBlock& reply, const std::string& text) {
  const size_t n = mirvex::Utf8PrefixLength(text, LinkSharedBlock::kTextBytes - 1);
  std::memset(reply.Text, 0, sizeof reply.Text);
  std::memcpy(reply.Text, text.data(), n);
}

// One request on the core: the command's outcome, and what the view must do
// afterwards.
class LinkCommandRun {
 public:
  LinkCommandRun(CGraphDrawCore& core, LinkSharedBlock& reply, const std::string& text, int param,
                 std::vector<std::string>& messages)
      : core_(core), reply_(reply), text_(text), param_(param), messages_(messages) {}

  bool Run(int32_t command);
  bool DataChanged = false;
  bool VideoRequested = false;

 private:
  bool HasData() const { return core_.GetDataCount() > 0; }
  bool ValidData() const { return param_ >= 0 && param_ < core_.GetDataCount(); }
  bool ValidGroup() const { return HasData() && core_.Groups.IsValidIndex(param_); }
  GroupEntry& Group() { return core_.Groups.Entries[static_cast<size_t>(param_)]; }

  void MarkChanged() { core_.MemoRebuildFlg = true; }
  bool GroupFinish() {
    core_.RebuildGroupMembers();
    MarkChanged();
    DataChanged = true;
    return true;
  }
  bool DataFinish() {
    core_.RecalculateAxisRanges();
    return ListsFinish();
  }
  // The data finish after a verb that recalculated the axis ranges itself.
  bool ListsFinish() {
    MarkChanged();
    if (core_.DeleteAfterScaleResetFlg) core_.RebuildDisplayLists();
    DataChanged = true;
    return true;
  }
  // A failed load or save says why; the reader's own reasons come first.
  bool Failed(const char* which, size_t messagesBefore) {
    if (messages_.size() == messagesBefore) messages_.push_back(Message(core_, which, text_));
    return false;
  }
  // A settings text that could not be written to the request's file.
  bool SaveFailed(const SaveStatus& status) {
    messages_.push_back(SaveFailureMessage(status, text_, core_.Language));
    return false;
  }

  bool Load(bool replace);
  bool ChangeData();
  // Reads the settings file named by the text: a binary settings file (by
  // its marker) with `readBinary` only, any other with `readText`; false,
  // saying why, when it fails or the text holds no line.
  template <class ReadBinary, class ReadText>
  bool ReadSettings(ReadBinary readBinary, ReadText readText);
  bool ReadDrawSetting();
  bool ReadDataSetting();

  CGraphDrawCore& core_;
  LinkSharedBlock& reply_;
  const std::string& text_;
  const int param_;
  std::vector<std::string>& messages_;
};

bool LinkCommandRun::Run(int32_t command) {
  const size_t before = messages_.size();
  switch (command) {
    case CmdReadData: return Load(true);
    case CmdReadDataAdd: return Load(false);
    case CmdWriteDataAll:
      return HasData() && (core_.SaveGraphFile(text_, false, &messages_) || Failed("LinkSaveFailed", before));
    case CmdWriteData:
      return ValidData() &&
             (core_.SaveShapeDataFile(param_, text_, true, &messages_) || Failed("LinkSaveFailed", before));
    case CmdChangeData: return ValidData() && ChangeData();
    case CmdDeleteData:
      if (!ValidData()) return false;
      core_.DeleteDataSets({param_}, true);
      return ListsFinish();
    case CmdReadDrawSetting: return HasData() && ReadDrawSetting();
    case CmdWriteDrawSetting: {
      if (!HasData()) return false;
      // The stored view must reproduce the picture (output magnification 1).
      core_.View.KeepCenterOnRotate(1.0, core_.AxisScales);
      CSettingTextWriter writer;
      writer.FilePath = text_;
      SaveStatus status;
      return BuildSettingLines(writer, core_, &status) || SaveFailed(status);
    }
    case CmdReadDataSetting: return ValidData() && ReadDataSetting();
    case CmdWriteDataSetting: {
      if (!ValidData()) return false;
      // Through the safe writer: a failed write keeps the old file and fails.
      CSettingTextWriter writer;
      writer.AddGraphDrawLines(core_.GetDataAt(param_)->Data);
      writer.FilePath = text_;
      SaveStatus status;
      return !writer.Lines.empty() && !text_.empty() && (writer.WriteLines(&status) || SaveFailed(status));
    }
    case CmdGetNumberOfData: reply_.IntValues[0] = core_.GetDataCount(); return true;
    case CmdGetDataName:
      if (!ValidData()) return false;
      SetReplyText(reply_, core_.GetDataAt(param_)->Data.GetName());
      return true;
    case CmdSetDataName:
      if (!ValidData()) return false;
      core_.GetDataAt(param_)->Data.SetName(text_);
      MarkChanged();
      DataChanged = true;
      return true;
    case CmdSetDataGroupIndex: {
      int group = 0;
      if (!HasData() || !ParseIndex(text_, group) || !core_.Groups.IsValidIndex(group) || !ValidData()) return false;
      core_.GetDataAt(param_)->Data.GroupIndex = group;
      return GroupFinish();
    }
    case CmdAddGroupData: return HasData() && core_.Groups.AppendGroup(true, text_) && GroupFinish();
    case CmdSetGroupDataName:
      if (!ValidGroup()) return false;
      Group().SetName(text_);
      MarkChanged();
      DataChanged = true;
      return true;
    case CmdGetGroupDataName:
      if (!ValidGroup()) return false;
      SetReplyText(reply_, core_.Groups.GetGroupName(param_));
      return true;
    case CmdSetGroupDataDrawFlg:
      if (!ValidGroup()) return false;
      Group().DrawFlg = text_ == "1";
      return GroupFinish();
    case CmdDeleteGroupData:
      if (!ValidGroup()) return false;
      core_.DeleteGroup(param_);
      return GroupFinish();
    case CmdSetGroupDataCurrentIndex:
      if (!ValidGroup()) return false;
      core_.Groups.ActiveIndex = param_;
      MarkChanged();
      DataChanged = true;
      return true;
    case CmdGetGroupDataCurrentIndex:
      if (!HasData()) return false;
      reply_.IntValues[0] = core_.Groups.ActiveIndex;
      return true;
    case CmdWriteImage: return HasData() && (core_.SaveImageFile(text_) || Failed("LinkSaveFailed", before));
    case CmdWriteSelectMarkerData:
      // An empty list is never saved.
      if (!HasData()) return false;
      if (core_.ActivePointList().Empty()) return Failed("LinkNoSelection", before);
      return core_.SaveSelectionList(text_) || Failed("LinkSaveFailed", before);
    case CmdWriteAnimationVideo:
      if (!HasData()) return false;
      VideoRequested = true;
      return true;
    default: return false;
  }
}

bool LinkCommandRun::Load(bool replace) {
  const size_t before = messages_.size();
  core_.Legends.DeleteLists();
  if (!core_.LoadDataFile(text_, &messages_, replace)) return Failed("LinkLoadFailed", before);
  MarkChanged();
  core_.RebuildDisplayLists();
  DataChanged = true;
  return true;
}

bool LinkCommandRun::ChangeData() {
  const size_t before = messages_.size();
  core_.Legends.DeleteLists();
  if (!core_.ReplaceDataFromFile(param_, text_, &messages_)) return Failed("LinkLoadFailed", before);
  core_.RebuildGroupMembers();
  DataFinish();
  // The data set's lists show its old content until they are rebuilt.
  if (!core_.DeleteAfterScaleResetFlg) core_.RebuildDisplayLists();
  return true;
}

template <class ReadBinary, class ReadText>
bool LinkCommandRun::ReadSettings(ReadBinary readBinary, ReadText readText) {
  const size_t before = messages_.size();
  core_.View.KeepCenterOnRotate(core_.Render.DpiFactor, core_.AxisScales);
  core_.Legends.DeleteLists();
  if (HasBinaryMagic(text_, kBinarySettingMagic)) {
    // Binary bytes never go to the text reader.
    BinaryContainerFile file;
    file.FilePath = text_;
    if (!readBinary(file)) {
      messages_.push_back(file.Message(core_.Language, false));
      return false;
    }
  } else {
    CSettingTextReader reader;
    reader.FileName = text_;
    const bool read = readText(reader);
    if (!read || reader.LinesRead == 0) {
      // The reader's reason (a text without settings, a value that does not
      // convert); the plain sentence when it has none.
      if (read || reader.Failure.What != FailureCode::None)
        messages_.push_back(SettingFailureMessage(reader, read, core_.Language));
      return Failed("LinkSettingsFailed", before);
    }
  }
  DataChanged = true;
  return true;
}

bool LinkCommandRun::ReadDrawSetting() {
  if (!ReadSettings([this](BinaryContainerFile& file) { return ReadBinaryDrawSettingFile(file, core_); },
                    [this](CSettingTextReader& reader) { return ReadDrawSettingFile(reader, core_); }))
    return false;
  core_.RebuildGroupMembers();
  core_.UpdateLegendRangesKeepingBands();
  MarkChanged();
  core_.ReloadImages(text_);
  core_.RebuildDisplayLists();
  return true;
}

bool LinkCommandRun::ReadDataSetting() {
  if (!ReadSettings([this](BinaryContainerFile& file) { return ReadBinarySettingFile(file, param_, core_); },
                    [this](CSettingTextReader& reader) { return ReadDataSettingFile(reader, param_, core_); }))
    return false;
  core_.GetDataAt(param_)->Data.Model.Meshes.BuildFeatureEdges();
  core_.RebuildGroupMembers();
  // The legends take the ranges of their data again, as the draw settings'
  // read and Open Settings File do.
  core_.UpdateLegendRangesKeepingBands();
  MarkChanged();
  core_.RebuildDisplayLists();
  return true;
}

}  // namespace

bool CGraphDrawCore::ExecuteLinkCommand(const LinkCopyData* copyData, std::vector<std::string>& messages,
                                        bool& dataChanged, std::string& requestText, bool& videoRequested) {
  dataChanged = false;
  videoRequested = false;
  LinkProcess link;
  // A null message or a record of the wrong size gets no reply.
  if (!link.ParseRequest(copyData)) return false;
  bool ok = false;
  // A text without its NUL, or not UTF-8, runs nothing.
  std::string text;
  if (link.GetRequestText(text)) {
    requestText = text;
    LinkCommandRun run(*this, link.GetSharedBlock(), requestText, link.GetRequest().Param, messages);
    try {
      ok = run.Run(link.GetCommand());
      dataChanged = run.DataChanged;
      videoRequested = ok && run.VideoRequested;
    } catch (const std::exception& e) {
      // What the command changed before it failed stays.
      ok = false;
      messages.push_back(Message(*this, "LinkRequestFailed", e.what()));
    } catch (...) {
      ok = false;
      messages.push_back(Message(*this, "LinkRequestFailed", "unknown error"));
    }
  }
  link.GetSharedBlock().OkFlg = ok ? 1 : 0;
  link.WriteReply();
  return ok;
}
