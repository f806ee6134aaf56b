// FormatType tables of one data set, and that the table reader takes each
// back.
#include "import/FormatTypeWriter.h"

#include <gtest/gtest.h>

#include "ExportReader.h"
#include "TestSupport.h"
#include "import/CShapeData.h"
#include "import/MeshExport.h"

using mirvex::test::AddMesh;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

ModelData& FirstMesh(CShapeData& d) { return d.Model.Meshes.Entities.front()->Model; }

std::string Table(const CShapeData& d, bool documentForm = true) {
  MeshTextStream out;
  EXPECT_TRUE(WriteFormatTypeData(out, d, documentForm));
  return out.Text();
}

void AddArray(ModelData& m, const std::string& name, int components, const std::vector<double>& values) {
  DataArray a;
  a.Name = name;
  a.Components = components;
  a.ValueCount = static_cast<int32_t>(values.size()) / components;
  a.Values = values;
  m.DataArrays.Items.push_back(a);
}

// A unit square of two triangles.
void Square(CShapeData& d, int formatType) {
  AddMesh(d.Model, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{20, {0, 1, 2}}, {20, {1, 3, 2}}});
  d.FormatType = formatType;
  d.SetDataKind(5);
}

TEST(FormatTypeWriter, TablesAsTheLayoutsWriteThem) {
  {
    // A 2 x 2 grid: the x row begins with a comma, then y and the z values.
    CShapeData d;
    AddMesh(d.Model, {0, 0, 1, 1, 0, 2, 0, 1, 3, 1, 1, 4}, {});
    d.FormatType = 1;
    d.GridSizeX = d.GridSizeY = 2;
    d.HeaderLine1 = "#abc";
    d.HeaderLine2 = "h2";
    EXPECT_EQ(Table(d), "FormatType,1\r\n abc\r\nh2\r\n,0.000000e+00,1.000000e+00\r\n"
                        "0.000000e+00,1.000000e+00,2.000000e+00\r\n1.000000e+00,3.000000e+00,4.000000e+00\r\n");
    // The data set's own CSV keeps the header as it is.
    EXPECT_EQ(Table(d, false).substr(0, 20), "FormatType,1\r\n#abc\r\n");
    d.FormatType = 4;
    EXPECT_EQ(Table(d), "FormatType,4\r\n abc\r\nh2\r\n0.000000e+00,1.000000e+00\r\n0.000000e+00,1.000000e+00\r\n"
                        "1.000000e+00,2.000000e+00,\r\n3.000000e+00,4.000000e+00,\r\n");
  }
  {
    // Segments go as the block table; a named first array writes every
    // array, an unnamed one among them as "Data", first components only.
    CShapeData d;
    Square(d, 33);
    AddArray(FirstMesh(d), "Pressure", 1, {1, 2, 3, 4});
    AddArray(FirstMesh(d), "", 3, {1, 9, 9, 2, 9, 9, 3, 9, 9, 4, 9, 9});
    EXPECT_EQ(Table(d), "FormatType,200\r\n\r\n\r\n<point>\r\n"
                        "0.000000e+00,0.000000e+00,0.000000e+00\r\n1.000000e+00,0.000000e+00,0.000000e+00\r\n"
                        "0.000000e+00,1.000000e+00,0.000000e+00\r\n1.000000e+00,1.000000e+00,0.000000e+00\r\n"
                        "<element>\r\n0,1,2\r\n1,3,2\r\n"
                        "<data_array>\r\nName=Pressure\r\n1.000000e+00\r\n2.000000e+00\r\n3.000000e+00\r\n4.000000e+00\r\n"
                        "<data_array>\r\nName=Data\r\n1.000000e+00\r\n2.000000e+00\r\n3.000000e+00\r\n4.000000e+00\r\n");
    // An unnamed first array: one "<data>" group of it alone.
    FirstMesh(d).DataArrays.Items.front().Name.clear();
    const std::string t = Table(d);
    EXPECT_EQ(t.substr(t.find("<data")), "<data>\r\n1.000000e+00\r\n2.000000e+00\r\n3.000000e+00\r\n4.000000e+00\r\n");
  }
  {
    // Point rows carry every component of the current array.
    CShapeData d;
    AddMesh(d.Model, {0, 0, 0, 1, 2, 3}, {});
    d.FormatType = 5;
    AddArray(FirstMesh(d), "", 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(Table(d).substr(18), "0.000000e+00,0.000000e+00,0.000000e+00,1.000000e+00,2.000000e+00,3.000000e+00\r\n"
                                   "1.000000e+00,2.000000e+00,3.000000e+00,4.000000e+00,5.000000e+00,6.000000e+00\r\n");
  }
}

// Elements by their node count; a node outside the points is left out.
TEST(FormatTypeWriter, ElementRowsByNodeCount) {
  CShapeData d;
  AddMesh(d.Model, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
          {{0, {3}}, {11, {0, 1}}, {12, {1, 3}}, {21, {0, 1, 2}}, {30, {0, 1, 2, 3}}, {20, {0, 1, 9}}, {99, {0}}});
  d.FormatType = 200;
  const std::string t = Table(d);
  EXPECT_EQ(t.substr(t.find("<element>")), "<element>\r\n3\r\n0,1\r\n1,3\r\n0,1,2\r\n0,1,2,3\r\n");
}

struct FallbackCase {
  const char* name;
  int formatType;
  int written;
};

// A data set whose own table cannot hold it is written in a form that reads
// back: the block table, or point rows without elements.
TEST(FormatTypeWriter, UnwritableTablesFallBackToOnesThatReadBack) {
  const FallbackCase cases[] = {
      {"grid counts that do not match", 1, 200},
      {"step grid without counts", 4, 200},
      {"numbered points without numbers", 201, 200},
      {"labelled points without labels", 53, 200},
      {"a code without a table", 999, 200},
      {"CAD table without a file", 300, 200},
      {"values per point that are too few", 3, 200},
      {"points only, code without a table", -1, 2},
      {"numbered points with a repeated number", -201, 200},
      {"labels with a separator", -53, 200},
  };
  TempDir dir;
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    CShapeData d;
    if (c.formatType == -1) {
      AddMesh(d.Model, {0, 0, 0, 1, 2, 3, 5, 5, 5}, {});
      d.FormatType = 999;
    } else {
      Square(d, c.formatType < 0 ? -c.formatType : c.formatType);
    }
    d.GridSizeX = 3;
    d.GridSizeY = 2;
    if (c.formatType == 3) AddArray(FirstMesh(d), "", 1, {1, 2});
    if (c.formatType == -201) FirstMesh(d).Points.PointNumbers = {5, 6, 6, 7};
    if (c.formatType == -53) FirstMesh(d).Points.Labels = {{"a b"}, {"c"}, {"d"}, {"e"}};
    EXPECT_EQ(TableFormatType(d), c.written);
    const std::string path = dir.File("t.csv");
    WriteBytes(path, Table(d));
    CShapeData back;
    std::vector<std::string> messages;
    ASSERT_TRUE(back.LoadFile(path, messages, true, false)) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(back.FormatType, c.written);
    EXPECT_EQ(FirstMesh(back).PointCount(), FirstMesh(d).PointCount());
  }
  // Nothing at all: no table.
  CShapeData empty;
  MeshTextStream out;
  EXPECT_EQ(TableFormatType(empty), 0);
  EXPECT_FALSE(WriteFormatTypeData(out, empty, true));
  EXPECT_EQ(out.Text(), "");
}

// Survey coordinates, 1e-9 jitter and tiny values are written so that
// python's csv and float() read back the very doubles of the data; values
// that "%e" keeps stay in that form.
TEST(FormatTypeWriter, TableRealsReadBackExactly) {
  SKIP_WITHOUT_EXPORT_READERS();
  CShapeData d;
  AddMesh(d.Model, {512511.822, 5412542.327, 101.25, 1.000000001, 2.0, -3.5e-9, 0.1, 0.2, 0.3},
          {{20, {0, 1, 2, 0}}});
  AddArray(FirstMesh(d), "", 1, {1.3e-7, 0.5, 1e-300});
  d.FormatType = 200;
  d.SetDataKind(5);
  TempDir dir;
  ASSERT_TRUE(WriteFormatTypeFile(dir.File("t.csv"), d));
  EXPECT_EQ(mirvex::test::ReadWithTools("csv", dir.File("t.csv")),
            (std::vector<std::string>{"rows 13", "FormatType,200.0", "", "", "<point>",
                                      "512511.822,5412542.327,101.25", "1.000000001,2.0,-3.5e-09", "0.1,0.2,0.3",
                                      "<element>", "0.0,1.0,2.0", "<data>", "1.3e-07", "0.5", "1e-300"}));
  const std::string text = mirvex::test::ReadBytes(dir.File("t.csv"));
  EXPECT_NE(text.find("\r\n1.000000001,2.000000e+00,-3.500000e-09\r\n"), std::string::npos) << text;
}

}  // namespace
