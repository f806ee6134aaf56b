/*
 * Loads DXF drawings through CShapeData::LoadFile and checks the data kind, format number,
 * messages and model contents that result. Each test sets the language before loading, because the
 * expected messages are compared as whole texts in that language. The inputs are either fixtures
 * or bytes written into a temporary folder. The failure test runs several loads on one data set
 * and one message list, so it clears the list between loads.
 */
#include "import/DxfImport.h"

#include <gtest/gtest.h>

#include "import/CShapeData.h"
#include "TestSupport.h"

using mirvex::test::DataPath;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

TEST(DxfImport, DataKindByContent) {
  const struct {
    const char* file;
    int kind, format;
    std::vector<std::string> messages;
  } cases[] = {
      // The block reference, the hatch and the spline ezdxf wrote are not drawn.
      {"dxf/r2000_entities.dxf", 6, 300,
       {"r2000_entities.dxf: 1 INSERT entity is not drawn", "r2000_entities.dxf: 1 HATCH entity is not drawn",
        "r2000_entities.dxf: 1 SPLINE entity is not drawn"}},
      {"dxf/faces.dxf", 5, 200, {}},  // one mesh: a mesh data set
  };
  for (const auto& c : cases) {
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(DataPath(c.file), messages, true, false)) << c.file;
    EXPECT_EQ(d.GetDataKind(), c.kind) << c.file;
    EXPECT_EQ(d.FormatType, c.format) << c.file;
    // Comparing the whole list also proves that faces.dxf loads without a message.
    EXPECT_EQ(messages, c.messages);
    EXPECT_GT(d.Model.Meshes.Count(), 0);
  }
}

TEST(DxfImport, TableNamingADrawingLoadsIt) {
  TempDir dir;
  const std::string table = dir.File("plan.csv");
  // After the format line and two header lines, the single data row is the path of a drawing. Kind
  // 6 must therefore come from following that path.
  WriteBytes(table, "FormatType,300\nheader one\nheader two\n" + DataPath("dxf/r12_entities.dxf") + "\n");
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(table, messages, true, false));
  EXPECT_EQ(d.GetDataKind(), 6);
  EXPECT_EQ(d.FormatType, 300);
  EXPECT_GT(d.Model.Entities.Count(), 10);
}

TEST(DxfImport, FailureSaysWhy) {
  TempDir dir;
  const std::string path = dir.File("binary.dxf");
  // The length is given because the text ends in a NUL, which a plain C string would drop: 18
  // letters and spaces, CR, LF, 0x1A and NUL make 22.
  WriteBytes(path, std::string("AutoCAD Binary DXF\r\n\x1a\0", 22));
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  EXPECT_FALSE(d.LoadFile(path, messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"The DXF file can't be read: " + path,
                                                "Binary DXF files are not supported"}));
  // Upper-case extensions reach the reader too; a file that is no DXF says where.
  const std::string upper = dir.File("POINTS.DXF");
  WriteBytes(upper, "0 0 0\n1 1 1\n");
  messages.clear();
  EXPECT_FALSE(d.LoadFile(upper, messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"The DXF file can't be read: " + upper, "Line 1 holds no group code"}));
  EXPECT_EQ(d.GetDataKind(), 1);
  const std::string empty = dir.File("empty.dxf");
  // This drawing is well formed but its ENTITIES section is empty, so the load fails for lack of
  // content, not for its syntax.
  WriteBytes(empty, "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  messages.clear();
  d.Language = mirvex::Language::Japanese;
  EXPECT_FALSE(d.LoadFile(empty, messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"DXFファイルを読めません: " + empty, "読める図形がありません"}));
  EXPECT_TRUE(d.Model.Entities.Empty());
  // A drawing of nothing but kinds that are not drawn names them.
  const std::string blocks = dir.File("blocks.dxf");
  // A SPLINE stands between the two INSERT entities, so a single line saying 2 INSERT needs
  // counting by kind, not by runs of neighbours.
  WriteBytes(blocks, "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n0\nSPLINE\n8\n0\n"
                     "0\nINSERT\n2\nB\n10\n1\n20\n0\n0\nENDSEC\n0\nEOF\n");
  messages.clear();
  d.Language = mirvex::Language::English;
  EXPECT_FALSE(d.LoadFile(blocks, messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"The DXF file can't be read: " + blocks,
                                                "No entity of the drawing can be read",
                                                "blocks.dxf: 2 INSERT entities are not drawn",
                                                "blocks.dxf: 1 SPLINE entity is not drawn"}));
}

}  // namespace
