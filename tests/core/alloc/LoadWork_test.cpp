// Loads of many small pieces, a table of many parts and a document of many
// data sets: the work, counted as the bytes allocated, grows in step with
// the count, whatever the pieces read before.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "AllocatedBytes.h"
#include "BinaryBytes.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"

namespace {

using mirvex::test::Compressed;
using mirvex::test::Int;
using mirvex::test::ReadBytes;
using mirvex::test::Str;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// Bytes allocated while the file loads into a new graph; the graph keeps
// its data sets for the caller's checks.
size_t LoadWork(CGraphDrawCore& core, const std::string& path) {
  core.SetLanguage(mirvex::Language::English);
  std::vector<std::string> messages;
  const size_t before = AllocatedBytes();
  EXPECT_TRUE(core.LoadDataFile(path, &messages, false)) << path << ": " << (messages.empty() ? "" : messages[0]);
  return AllocatedBytes() - before;
}

const ModelData& FirstModel(CGraphDrawCore& core) {
  return core.GetDataAt(0)->Data.Model.Entities.First()->Model;
}

// Tables of n parts of four points each (a 2 x 2 grid, apart from the other
// parts): FormatType 2 makes a quadrilateral of each, 102 two triangles.
TEST(LoadWork, TablePartsCostTheSameWhateverCameBefore) {
  TempDir dir;
  for (const int code : {2, 102}) {
    SCOPED_TRACE(code);
    size_t work[2] = {0, 0};
    const int counts[2] = {500, 2000};
    for (int k = 0; k < 2; ++k) {
      const int n = counts[k];
      std::string text = "FormatType," + std::to_string(code) + "\nh1\nh2\n";
      for (int i = 0; i < n; ++i) {
        const std::string x0 = std::to_string(2 * i), x1 = std::to_string(2 * i + 1), z = std::to_string(i % 7);
        text += x0 + ",0," + z + "\n" + x1 + ",0,1\n" + x0 + ",1,2\n" + x1 + ",1,3\n<\n";
      }
      const std::string path = dir.File("parts" + std::to_string(n) + ".csv");
      WriteBytes(path, text);
      CGraphDrawCore core;
      work[k] = LoadWork(core, path);
      ASSERT_EQ(core.GetDataCount(), 1);
      const ModelData& m = FirstModel(core);
      EXPECT_EQ(m.PointCount(), 4 * n);
      EXPECT_EQ(m.ElementCount(), code == 2 ? n : 2 * n);
      // A few kilobytes per part of a few dozen bytes, from the first part
      // to the last.
      EXPECT_LT(work[k], 128 * text.size()) << n << " parts";
    }
    // Four times the parts, about four times the work (a copy of all
    // earlier parts per part would make it sixteen).
    EXPECT_LT(work[1], 6 * work[0]);
  }
}

// A binary document of n data sets, each the same small mesh: the fixed
// cost of a data set (its grids, edges and settings) is small, and n times
// it, whatever the data sets read before.
TEST(LoadWork, DocumentDataSetsCostTheSameWhateverCameBefore) {
  TempDir dir;
  const std::string stl = dir.File("two.stl");
  WriteBytes(stl,
             "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
             "facet normal 0 0 1\nouter loop\nvertex 1 0 0\nvertex 1 1 0.5\nvertex 0 1 0\nendloop\nendfacet\n"
             "endsolid t\n");
  std::string head, body;
  {
    CGraphDrawCore one;
    LoadWork(one, stl);
    std::vector<std::string> messages;
    const std::string saved = dir.File("one.mirvex");
    ASSERT_TRUE(one.SaveGraphFile(saved, true, &messages));
    const std::string bytes = ReadBytes(saved);
    head = std::string("Mirvex Binary") + std::string(1, '\0') + std::string(11, ' ') + Int(5);
    ASSERT_EQ(bytes.compare(0, head.size(), head), 0);
    std::string inflated(1 << 20, '\0');
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&inflated[0]), &size,
                         reinterpret_cast<const Bytef*>(bytes.data() + head.size()),
                         static_cast<uLong>(bytes.size() - head.size())),
              Z_OK);
    body.assign(inflated, 0, size);
  }
  const std::string begin = Str("ShapeData Begin"), end = Str("ShapeData End");
  const size_t first = body.find(begin), last = body.find(end);
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  const std::string section = body.substr(first, last + end.size() - first);
  size_t work[2] = {0, 0};
  const int counts[2] = {100, 400};
  for (int k = 0; k < 2; ++k) {
    const int n = counts[k];
    std::string many = body.substr(0, first);
    for (int i = 0; i < n; ++i) many += section;
    many += body.substr(last + end.size());
    const std::string path = dir.File("sets" + std::to_string(n) + ".mirvex");
    WriteBytes(path, head + Compressed(many));
    CGraphDrawCore core;
    work[k] = LoadWork(core, path);
    ASSERT_EQ(core.GetDataCount(), n);
    EXPECT_EQ(FirstModel(core).PointCount(), 4);
    // A data set's work within a few times its section's bytes (mostly its
    // settings lines, parsed).
    EXPECT_LT(work[k], 24 * many.size()) << n << " data sets, section of " << section.size() << " bytes";
  }
  EXPECT_LT(work[1], 5 * work[0]);
}

}  // namespace
