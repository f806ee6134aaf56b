#pragma once
// One data set of a graph, as the graph core keeps it in its data chain:
// the base data set with what loading from and writing to files needs, and
// the import dispatch that chooses a reader by the file's extension.
#include <functional>
#include <string>
#include <vector>

#include "CShapeCoreData.h"
#include "ClipboardTable.h"
#include "render/MemoData.h"

struct FailureReason;
using ReadStatus = FailureReason;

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
  // feature edges to the caller.
  bool LoadFile(const std::string& path, std::vector<std::string>& messages, bool setDefaults,
                bool deferFeatureEdges);
  // The import dispatch by lower-cased extension. True when the data set
  // holds the new data; otherwise it holds what it held before and
  // `messages` says why the file couldn't be read. `reportOpenErrors` turns
  // on the table reader's messages for a missing or locked file.
  bool ReadDataFile(const std::string& path, bool deferFeatureEdges, bool reportOpenErrors,
                    std::vector<std::string>& messages);
  // The CAD sub-dispatch for ".dxf", ".igs", ".iges", ".jww" and ".wrl".
  bool ReadCadFile(const std::string& path);
  // Reads the data set again from where it came from (a clipboard data set
  // from the clipboard); the draw types stay.
  bool ReloadFile(std::vector<std::string>& messages);
  // The clipboard's table as this data set, named "ClipBoard": written to a
  // temporary table file (kept in TempFilePath, for the caller to read once
  // more and remove) and read by the table reader, feature edges left to the
  // caller. A clipboard without a table fails without a message; a table
  // the reader refuses says why in `messages` (the file is removed then).
  bool ReadClipboardText(std::vector<std::string>& messages);
  // The clipboard's table in a new temporary ".csv" file.
  bool WriteClipboardCsv(std::string& path);
  bool ReadClipboardTable(ClipboardTable& table);
  // Default draw types after an import: line segments lose their surface,
  // otherwise only draw types still off are switched on.
  void SetDefaultDrawTypes();
  // Writes the data set in the format its lower-cased extension names
  // (".csv" its FormatType table alone, ".stl", ".dxf", ".obj", else xyz); on
  // success the data set takes the path and its file name. A failure leaves
  // the old file, the path and the name, and says why in `messages`.
  bool WriteShapeFile(const std::string& path, std::vector<std::string>* messages = nullptr);

  // Deletes every list and texture of the drawing object, takes the colour
  // texture of `scale` (none without a scale) and builds the lists again.
  // Needs the data set's OpenGL context current.
  void BuildDrawLists(const RenderContext& context, const GraphDrawState& state, const ContourScale* scale);

  // Stores a point cloud into the first entity of the model: the points
  // (x, y, z each) and one colour array (kind 6) of the colour rows (red,
  // green, blue, 1 each, 0 to 1), or (0, 0, 0, 1) rows for points without
  // one. Both lists are moved in and left empty. False when there is no
  // entity or memory runs out.
  bool StoreLasPoints(std::vector<double>& points, std::vector<double>& colorRows);

  void SetHeaderLine1(const std::string& text) { HeaderLine1 = text; }
  void SetHeaderLine2(const std::string& text) { HeaderLine2 = text; }
  std::string GetLanguageName() const { return LanguageName; }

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
  std::string LanguageName = "Japanese";

 private:
  // Runs a read on an emptied model; on failure the model and what the read
  // changes of the data set come back as they were.
  bool ReplaceContent(const std::function<bool()>& read);
  // The dispatch itself; `tableFailed` tells that the table reader's messages
  // replaced `messages`.
  bool ReadIntoEmptyModel(const std::string& path, bool deferFeatureEdges, bool reportOpenErrors,
                          std::vector<std::string>& messages, ReadStatus& status, bool& tableFailed);
  // ReadCadFile with the messages of the import that called it, if any.
  bool ReadCadEntities(const std::string& path, std::vector<std::string>* messages);
};
