#pragma once
// One data set of a graph, as the graph core keeps it in its data chain:
// the base data set with what loading from and writing to files needs. Its
// reads go through the import dispatch and take the content on success.
#include <functional>
#include <string>
#include <vector>

#include "CShapeCoreData.h"
#include "ClipboardTable.h"
#include "FormatTypeCode.h"
#include "render/MemoData.h"
#include "platform/Language.h"

struct DataSetContent;

// Name and path of a data set read from the clipboard.
inline constexpr const char* kClipboardName = "ClipBoard";

class CShapeData : public CShapeCoreData {
 public:
  CShapeData();
  ~CShapeData();

  // Empties the model, deletes the display lists and frees the name label's
  // text lines.
  void Clear() override;
  // Clears the from-clipboard flag, then stores the path (and the name).
  void SetFilePath(const std::string& path, bool alsoName) override;

  // Takes the path and its file name and reads the file through the import
  // dispatch; on success with `setDefaults` the default draw types are
  // chosen. A failed load leaves the data set (path and name included) as
  // it was. With `deferFeatureEdges` a table import leaves the
  // feature edges to the caller and its normals to their first use.
  bool LoadFile(const std::string& path, std::vector<std::string>& messages, bool setDefaults,
                bool deferFeatureEdges);
  // The import dispatch (DataReadDispatch.h) into the data set: true when it
  // holds the new data; otherwise it holds what it held before and
  // `messages` says why the file couldn't be read. `reportOpenErrors` turns
  // on the table reader's messages for a missing or locked file.
  bool ReadDataFile(const std::string& path, bool deferFeatureEdges, bool reportOpenErrors,
                    std::vector<std::string>& messages);
  // The same read into a fresh content, the data set untouched. A failure
  // names `shownName` and quotes the start of `shownText` where they are
  // given (the pasted table's copy).
  bool ReadContent(const std::string& path, bool deferFeatureEdges, bool reportOpenErrors, DataSetContent& content,
                   std::vector<std::string>& messages, const std::string& shownName = std::string(),
                   const std::string& shownText = std::string()) const;
  // Reads the data set again from where it came from (a clipboard data set
  // from the clipboard); the draw types stay.
  bool ReloadFile(std::vector<std::string>& messages);
  // ReloadFile's read into a fresh content, the data set untouched.
  bool ReloadContent(DataSetContent& content, std::vector<std::string>& messages);
  // A successful read's content becomes the data set's (the old one is left
  // in `content`): TakeContent all of it, as a load does; TakeData only the
  // data and the facts of the file, as a reload or a replace does, which
  // keep the drawing and the path.
  void TakeContent(DataSetContent& content);
  void TakeData(DataSetContent& content);
  // The data and the facts of the file moved out into `content`.
  void MoveDataTo(DataSetContent& content);
  // The clipboard's table as this data set, named "ClipBoard": written to a
  // temporary table file (kept in TempFilePath, for the caller to read once
  // more and remove) and read by the table reader, feature edges left to the
  // caller. A clipboard without a table fails without a message; a table
  // the reader refuses says why in `messages`, naming "ClipBoard" and
  // quoting the start of the pasted text (the file is removed then).
  bool ReadClipboardText(std::vector<std::string>& messages);
  // The clipboard's table in a new temporary ".csv" file; `text` gets the
  // clipboard's text.
  bool WriteClipboardCsv(std::string& path, std::string& text);
  bool ReadClipboardTable(ClipboardTable& table, std::string& text);
  // Default draw types after an import: line segments lose their surface,
  // otherwise only draw types still off are switched on.
  void SetDefaultDrawTypes();
  // The same as for a data set of this FormatType and data kind.
  void SetDefaultDrawTypes(int formatType, int kind);
  // Writes the data set in the format its lower-cased extension names
  // (".csv" its FormatType table alone, ".stl", ".dxf", ".obj", else xyz); on
  // success the data set takes the path and its file name. A failure leaves
  // the old file, the path and the name, and says why in `messages`.
  bool WriteShapeFile(const std::string& path, std::vector<std::string>* messages = nullptr);

  // Deletes every list and texture of the drawing object, takes the colour
  // texture of `scale` (none without a scale) and builds the lists again.
  // Needs the data set's OpenGL context current.
  void BuildDrawLists(const RenderContext& context, const GraphDrawState& state, const ContourScale* scale);

  void SetHeaderLine1(const std::string& text) { HeaderLine1 = text; }
  void SetHeaderLine2(const std::string& text) { HeaderLine2 = text; }

  bool FromClipboardFlg = false;
  int FormatType = 1;
  int GroupIndex = 0;
  MemoData Memo;  // the graph name label
  std::string HeaderLine1;
  std::string HeaderLine2;
  std::string TempFilePath;  // temporary table of the last clipboard import
  // The CAD file a drawing was read from (absolute), also when the data set
  // came from a table that names it; the FormatType 300 table writes it.
  std::string CadFilePath;
  int GridSizeX = 0;         // number of x values of a grid import
  int GridSizeY = 0;         // number of y values
  // Of its read and save messages: the core's when the data set is made.
  mirvex::Language Language = mirvex::Language::Japanese;

};
