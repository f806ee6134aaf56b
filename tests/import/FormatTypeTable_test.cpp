// The FormatType table of a data set: written as the table reader reads it
// back, and the general forms for data sets whose own layout can't hold them.
#include "import/FormatTypeTable.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cad/CGeometry.h"
#include "import/MeshExport.h"

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

class FormatTypeTable : public ::testing::Test {
 protected:
  // Reads a table text into `data`.
  void Read(const std::string& text, CShapeData& data) {
    // The running number gives each table read within a test its own file.
    // GeneralFormsWhereTheOwnLayoutFails draws on the same counter for its output names.
    const std::string path = dir.File("in" + std::to_string(++count) + ".csv");
    WriteBytes(path, text);
    std::vector<std::string> messages;
    // An ASSERT needs a void function, so the data set comes back through a parameter. On failure
    // it leaves just this helper and the calling test runs on, with the table text and the first
    // message in the log.
    ASSERT_TRUE(data.LoadFile(path, messages, true, false)) << text << (messages.empty() ? "" : messages[0]);
  }
  // Runs the writer into memory, so tests can compare text without a file. EXPECT is used because
  // a function that returns a value can't hold an ASSERT. With `document` true the header lines
  // take the form for the own document.
  static std::string Table(const CShapeData& data, bool document = false) {
    MeshTextStream out;
    EXPECT_TRUE(WriteFormatTypeData(out, data, document));
    return out.Text();
  }
  // Returns a reference into `data`, so tests can damage the loaded model in place. The data set
  // must already hold an entity, so call it after a successful load.
  static ModelData& Mesh(CShapeData& data) { return data.Model.Entities.First()->Model; }

  TempDir dir;
  int count = 0;
};

// Every layout the reader knows: written, read back and written again, the
// same bytes; the line-segment and triangulated layouts go as 200.
TEST_F(FormatTypeTable, EveryReadersLayoutReadsBackToTheSameBytes) {
  // `writtenCode` is the code expected on the first line of the output. It differs from the code
  // in the source file where a layout is written as the block table.
  struct Case {
    const char* file;
    int writtenCode;
  };
  const Case cases[] = {
      {"ft1_header.csv", 1},     {"ft1_noheader.csv", 1},  {"ft4_steps.csv", 4},      {"ft2_grid.csv", 2},
      {"ft2_parts.csv", 200},    {"ft3_grid.csv", 3},      {"ft5_vectors.csv", 5},    {"ft6_vectors.csv", 6},
      {"ft23_grid.csv", 23},     {"ft24_ellipses.csv", 24}, {"ft52_colours.csv", 52}, {"ft53_labels.csv", 53},
      {"ft53_cp932.csv", 53},    {"ft102_header.csv", 102}, {"ft103_noheader.csv", 103}, {"ft112_planes.csv", 200},
      {"ft113_planes.csv", 200}, {"ft200_arrays.csv", 200}, {"ft200_mesh.csv", 200},  {"ft201_numbered.csv", 201},
      {"ft210_elements.csv", 210}, {"ft32_segments.csv", 200}, {"ft33_segments.csv", 200},
  };
  for (const Case& c : cases) {
    CShapeData first;
    std::vector<std::string> messages;
    ASSERT_TRUE(first.LoadFile(DataPath(std::string("csv/") + c.file), messages, true, false)) << c.file;
    // Both generations are kept under separate names: "once" is written from the fixture, "twice"
    // from what was read back out of "once".
    const std::string once = dir.File(std::string("once_") + c.file), twice = dir.File(std::string("twice_") + c.file);
    ASSERT_TRUE(WriteFormatTypeFile(once, first)) << c.file;
    const std::string text = ReadBytes(once);
    // rfind with position 0 matches at the start of the text alone. The line end belongs to the
    // pattern, or "FormatType,2" would also accept "FormatType,200".
    EXPECT_EQ(text.rfind("FormatType," + std::to_string(c.writtenCode) + "\r\n", 0), 0u) << c.file << "\n" << text;
    CShapeData second;
    ASSERT_TRUE(second.LoadFile(once, messages, true, false)) << c.file << "\n" << text;
    // Equal bytes alone would not show a loss in the first write, since a table that had dropped
    // points would still repeat itself. The counts are therefore compared with the data as first
    // loaded.
    EXPECT_EQ(Mesh(second).PointCount(), Mesh(first).PointCount()) << c.file;
    EXPECT_EQ(Mesh(second).ElementCount(), Mesh(first).ElementCount()) << c.file;
    ASSERT_TRUE(WriteFormatTypeFile(twice, second)) << c.file;
    EXPECT_EQ(ReadBytes(twice), text) << c.file;
  }
}

TEST_F(FormatTypeTable, LayoutsLineByLine) {
  CShapeData grid;
  // A 2 x 2 grid: x values 0 and 1 in the row with the empty first cell, then y = 0 with 1, 2 and
  // y = 1 with 3, 4. The second header line is empty and has to survive as an empty line.
  Read("FormatType,1\n#abc\n\n,0,1\n0,1,2\n1,3,4\n", grid);
  EXPECT_EQ(Table(grid),
            "FormatType,1\r\n#abc\r\n\r\n,0.000000e+00,1.000000e+00\r\n"
            "0.000000e+00,1.000000e+00,2.000000e+00\r\n1.000000e+00,3.000000e+00,4.000000e+00\r\n");
  // In the own document a header line can't start a block.
  EXPECT_EQ(Table(grid, true).substr(0, 20), "FormatType,1\r\n abc\r\n");

  CShapeData steps;
  Read("FormatType,4\nh\nh\n10,0.5\n20,2\n1,2\n3,4\n", steps);
  // The two rows of number pairs come back in their places, while each value row ends with a comma
  // that the input did not have.
  EXPECT_EQ(Table(steps), "FormatType,4\r\nh\r\nh\r\n1.000000e+01,5.000000e-01\r\n2.000000e+01,2.000000e+00\r\n"
                          "1.000000e+00,2.000000e+00,\r\n3.000000e+00,4.000000e+00,\r\n");

  // A vector array: all three components in the point rows, the first one in
  // the block table.
  CShapeData vectors;
  Read("FormatType,5\nh\nh\n0,0,0,1,2,3\n1,0,0,4,5,6\n0,1,0,7,8,9\n", vectors);
  const std::string rows = Table(vectors);
  // The pattern starts and ends with a line break, so it matches a whole row of exactly six
  // numbers and not part of a longer one.
  EXPECT_NE(rows.find("\r\n0.000000e+00,0.000000e+00,0.000000e+00,1.000000e+00,2.000000e+00,3.000000e+00\r\n"),
            std::string::npos)
      << rows;
  // The same data set is switched to the block table by its code. The added element has type 20,
  // which writes three of the four node slots, so the row is "0,1,2" without the last 0.
  vectors.FormatType = 200;
  Mesh(vectors).Elements.push_back(ElementRecord{20, {0, 1, 2, 0}});
  // Comparing from "<element>" to the end of the text also shows that nothing follows the data. Of
  // the vectors (1,2,3), (4,5,6) and (7,8,9) the values 1, 4 and 7 remain.
  EXPECT_EQ(Table(vectors).substr(Table(vectors).find("<element>")),
            "<element>\r\n0,1,2\r\n<data>\r\n1.000000e+00\r\n4.000000e+00\r\n7.000000e+00\r\n");

  CShapeData labels;
  Read("FormatType,53\nh\nh\n0,0,0,名前,12,1,0,0\n", labels);
  // The label's bytes pass through unchanged and the 12 after it stays an integer, while the three
  // numbers behind it are written as reals like the coordinates.
  EXPECT_EQ(Table(labels), "FormatType,53\r\nh\r\nh\r\n0.000000e+00,0.000000e+00,0.000000e+00,名前,12,"
                           "1.000000e+00,0.000000e+00,0.000000e+00\r\n");

  CShapeData numbered;
  // The point numbers are neither sorted nor consecutive, so a writer that put indices into the
  // element row would give "0,1,2" instead of "101,7,9".
  Read("FormatType,201\nh\nh\n<point>\n101,0,0,0\n7,1,0,0\n9,0,1,0\n<element>\n101,7,9\n<data>\n5\n6\n7\n", numbered);
  // Skips the 11 characters of "FormatType,", so the expected text starts at the code itself.
  EXPECT_EQ(Table(numbered).substr(11), "201\r\nh\r\nh\r\n<point>\r\n101,0.000000e+00,0.000000e+00,0.000000e+00\r\n"
                                        "7,1.000000e+00,0.000000e+00,0.000000e+00\r\n"
                                        "9,0.000000e+00,1.000000e+00,0.000000e+00\r\n<element>\r\n101,7,9\r\n"
                                        "<data>\r\n5.000000e+00\r\n6.000000e+00\r\n7.000000e+00\r\n");
}

// The first array that is written decides the form: with a name, each fitting array gets its own
// "<data_array>" group; without one, a single "<data>" group holds it alone. The test edits one
// loaded model step by step, so the order of the steps matters.
TEST_F(FormatTypeTable, DataArraysOfTheBlockTable) {
  CShapeData data;
  Read("FormatType,200\nh\nh\n<point>\n0,0,0\n1,0,0\n0,1,0\n<element>\n0,1,2\n"
       "<data_array>\nName=Pressure\n1\n2\n3\n<data_array>\nName=T\n4\n5\n6\n",
       data);
  ModelData& m = Mesh(data);
  ASSERT_EQ(m.DataArrays.Count(), 2);
  // Clears the name of the second array. The first is still named, so the group form stays and
  // this one is written under the name "Data".
  m.DataArrays.Items[1].Name.clear();
  const std::string named = Table(data);
  EXPECT_NE(named.find("<data_array>\r\nName=Pressure\r\n1.000000e+00\r\n"), std::string::npos) << named;
  EXPECT_NE(named.find("<data_array>\r\nName=Data\r\n4.000000e+00\r\n"), std::string::npos) << named;
  // The first array without a name: only it, as "<data>".
  std::swap(m.DataArrays.Items[0], m.DataArrays.Items[1]);
  const std::string unnamed = Table(data);
  // "<data" is the common start of both tags, so the search finds whichever comes first. The exact
  // match to the end shows that Pressure is no longer written.
  EXPECT_EQ(unnamed.substr(unnamed.find("<data")), "<data>\r\n4.000000e+00\r\n5.000000e+00\r\n6.000000e+00\r\n");
  // An array of another length would not read back: it is left out.
  m.DataArrays.Items[0].ValueCount = 2;
  // The unnamed array now claims 2 values for 3 points and is passed over. Pressure becomes the
  // first one written, and its name brings back the "<data_array>" form.
  const std::string shorter = Table(data);
  EXPECT_EQ(shorter.substr(shorter.find("<data")), "<data_array>\r\nName=Pressure\r\n1.000000e+00\r\n2.000000e+00\r\n3.000000e+00\r\n");
}

// Layouts that can't hold their data set give the general form, which reads.
TEST_F(FormatTypeTable, GeneralFormsWhereTheOwnLayoutFails) {
  struct Case {
    const char* name;
    const char* text;
    // A plain function pointer is enough because the lambdas below capture nothing. It gets the
    // data set for codes and grid sizes, and the mesh for points, labels, arrays and elements.
    void (*change)(CShapeData&, ModelData&);
    const char* expectedStart;
  };
  // Which general form is expected depends on what is left: 200 where there are elements or a
  // grid, 2 for bare points, 3 for points with one value each. In the grid case a GridSizeX of 3
  // can't match four points.
  const Case cases[] = {
      {"201 without numbers", "FormatType,201\nh\nh\n<point>\n1,0,0,0\n2,1,0,0\n3,0,1,0\n<element>\n1,2,3\n",
       [](CShapeData&, ModelData& m) { m.Points.PointNumbers.clear(); }, "FormatType,200\r\n"},
      {"53 with a label missing", "FormatType,53\nh\nh\n0,0,0,a,1,0,0,0\n1,1,1,b,1,0,0,0\n",
       [](CShapeData&, ModelData& m) { m.Points.Labels.pop_back(); }, "FormatType,2\r\n"},
      {"53 with a separator in a label", "FormatType,53\nh\nh\n0,0,0,a,1,0,0,0\n",
       [](CShapeData&, ModelData& m) { m.Points.Labels[0].Text = "a,b"; }, "FormatType,2\r\n"},
      {"grid counts off", "FormatType,1\nh\nh\n,0,1\n0,1,2\n1,3,4\n",
       [](CShapeData& d, ModelData&) { d.GridSizeX = 3; }, "FormatType,200\r\n"},
      {"point rows without their values", "FormatType,5\nh\nh\n0,0,0,1,2,3\n1,1,1,4,5,6\n",
       [](CShapeData&, ModelData& m) { m.ClearDataArrays(); }, "FormatType,2\r\n"},
      {"code without a table", "FormatType,3\nh\nh\n0,0,0,1\n1,0,0,2\n",
       [](CShapeData& d, ModelData&) { d.FormatType = 77; }, "FormatType,3\r\n"},
      {"two-node element codes by count", "FormatType,200\nh\nh\n<point>\n0,0,0\n1,0,0\n<element>\n0,1\n",
       [](CShapeData&, ModelData& m) { m.Elements[0].Type = 12; }, "FormatType,200\r\n"},
  };
  for (const Case& c : cases) {
    CShapeData data;
    Read(c.text, data);
    // The damage is done in memory after a good load, so each case starts from a valid data set
    // and tests the writer, not the reader.
    c.change(data, Mesh(data));
    const std::string path = dir.File(std::string("general") + std::to_string(++count) + ".csv");
    ASSERT_TRUE(WriteFormatTypeFile(path, data)) << c.name;
    const std::string text = ReadBytes(path);
    EXPECT_EQ(text.rfind(c.expectedStart, 0), 0u) << c.name << "\n" << text;
    CShapeData back;
    std::vector<std::string> messages;
    EXPECT_TRUE(back.LoadFile(path, messages, true, false)) << c.name << "\n" << text;
    EXPECT_EQ(Mesh(back).PointCount(), Mesh(data).PointCount()) << c.name;
  }
}

TEST_F(FormatTypeTable, NothingToWrite) {
  CShapeData empty;
  MeshTextStream out;
  // Besides returning false, the writer must leave the stream empty, without even a lone
  // "FormatType" line.
  EXPECT_FALSE(WriteFormatTypeData(out, empty, false));
  EXPECT_EQ(out.Text(), "");
  EXPECT_FALSE(WriteFormatTypeFile("", empty));
  // A failed save leaves the old file.
  const std::string path = dir.File("old.csv");
  WriteBytes(path, "old");
  // The data set has nothing to write, so the save must fail before the existing file is opened
  // for writing, which would empty it.
  EXPECT_FALSE(empty.WriteShapeFile(path));
  EXPECT_EQ(ReadBytes(path), "old");
}

// The export by extension: ".csv" in any case is the table alone, and the
// data set is read from there afterwards.
TEST_F(FormatTypeTable, WriteShapeFileCsvInCapitals) {
  CShapeData data;
  Read("FormatType,2\nh\nh\n0,0,0\n1,2,3\n", data);
  // Set by hand so that the check at the end can show the save clearing it.
  data.FromClipboardFlg = true;
  const std::string path = dir.File("OUT.CSV");
  ASSERT_TRUE(data.WriteShapeFile(path));
  EXPECT_EQ(ReadBytes(path), "FormatType,2\r\nh\r\nh\r\n0.000000e+00,0.000000e+00,0.000000e+00\r\n"
                             "1.000000e+00,2.000000e+00,3.000000e+00\r\n");
  // Read left the data set on its input file, so this shows the path moving to the saved one. The
  // name follows as the file name with its extension, capitals kept.
  EXPECT_EQ(data.GetFilePath(), path);
  EXPECT_EQ(data.GetName(), "OUT.CSV");
  EXPECT_FALSE(data.FromClipboardFlg);
}

}  // namespace
