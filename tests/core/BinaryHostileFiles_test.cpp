// Binary documents and settings files of hostile sizes, made by the test
// from the container's layout with zlib: bodies that inflate to about a
// gigabyte from under a megabyte, and bodies cut inside a record. Each is
// refused with its reason, within the file's budget of memory, and leaves
// the graph as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BinaryBytes.h"
#include "GraphSnapshot.h"
#include "TestSupport.h"
#include "ZlibBomb.h"
#include "core/CGraphDrawCore.h"
#include "core/SettingFiles.h"
#include "files/CSettingTextWriter.h"
#include "files/ReadBudget.h"
#include "platform/ProcessMemory.h"

using mirvex::ReadBudget;
using mirvex::test::DataPath;
using mirvex::test::GraphSnapshot;
using mirvex::test::Int;
using mirvex::test::ReadBytes;
using mirvex::test::Str;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;
using mirvex::test::ZlibBomb;

namespace {

const std::string kDocumentFrame = std::string("Mirvex Binary") + std::string(1, '\0') + std::string(11, ' ') + Int(5);
const std::string kSettingFrame = std::string("Mirvex Setting Binary") + std::string(1, '\0') + "   " + Int(3);

// A mesh entity's model data block with the ten counts given, colour black.
std::string MeshHeader(const std::vector<int32_t>& counts) {
  std::string s = Str("Mesh") + Int(0) + Int(10);
  for (size_t i = 0; i < 10; ++i) s += Int(i < counts.size() ? counts[i] : 0);
  return s + std::string(24, '\0');
}

std::string ShapeWith(const std::string& table) {
  return Str("File Begin") + Str("ShapeData Begin") + Str("GeometryTable Begin") + table;
}

std::string ImageRecord(const char* section, int32_t width, int32_t height) {
  return Str("ImageData Begin") + Str(std::string(section) + " Begin") + Str("big.png") + Int(1) + Int(width) +
         Int(height);
}

struct HostileFile {
  const char* Name;
  bool Settings;
  ZlibBomb Body;
  int64_t Claimed;  // bytes the body inflates to
};

class BinaryHostileFilesTest : public ::testing::Test {
 protected:
  TempDir dir;

  // Refused with `reason`, the graph unchanged, the peak memory of the read
  // within the file's record budget and a margin.
  void ExpectRefused(const std::string& bytes, bool settings, const std::string& reason) {
    CGraphDrawCore core;
    core.SetLanguage(mirvex::Language::English);
    std::vector<std::string> messages;
    ASSERT_TRUE(core.LoadDataFile(DataPath("csv/ft1_header.csv"), &messages, false));
    const std::string before = GraphSnapshot(core);
    const std::string path = dir.File(settings ? "hostile.MirvexSetting" : "hostile.mirvex");
    WriteBytes(path, bytes);
    messages.clear();
    mirvex::ResetPeakMemory();
    const double start = mirvex::PeakMemoryMiB();
    const bool ok = settings ? core.LoadSettingFile(-1, path, &messages) : core.LoadDataFile(path, &messages, true);
    const double grown = mirvex::PeakMemoryMiB() - start;
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Can't read " + std::string(settings ? "hostile.MirvexSetting" : "hostile.mirvex"), 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find(reason), std::string::npos) << messages[0];
    EXPECT_EQ(GraphSnapshot(core), before);
    const double budget = static_cast<double>(ReadBudget::RecordLimit(bytes.size())) / (1 << 20);
    EXPECT_LT(grown, (budget + 64.0) * mirvex::test::kMemoryGrowthFactor) << "MiB grown; file of " << bytes.size() << " bytes";
  }
};

}  // namespace

// Bodies under a megabyte that inflate to about a gigabyte: counts whose
// records pass the budget are refused before anything is allocated, images
// past a texture's size before their pixels, and a body beyond any real
// file of its size once the budget of inflated bytes is spent.
TEST_F(BinaryHostileFilesTest, CompressedBombsAreRefusedWithinTheBudget) {
  std::vector<HostileFile> files;
  auto add = [&files](const char* name, bool settings, const std::string& head, int64_t fill, char value = '\0') {
    HostileFile f{name, settings, ZlibBomb(), 0};
    f.Body.Add(head).Fill(fill, value);
    files.push_back(std::move(f));
  };
  const std::string point = Str("Point") + MeshHeader({}).substr(8);
  add("41 M points of zeros", false, ShapeWith(MeshHeader({41000000})), int64_t{41000000} * 24);
  add("250 M elements of one type code", false, ShapeWith(MeshHeader({1, 0, 0, 250000000}) + std::string(24, '\0')),
      int64_t{250000000} * 4);
  add("a billion one-byte normal records", false, ShapeWith(MeshHeader({0, 0, 1000000000})), 1000000000, '\2');
  add("250 M empty settings lines", false, Str("File Begin") + Str("DrawSetting Begin") + Int(250000000),
      int64_t{250000000} * 4);
  add("background image of 15000 x 15000", false, Str("File Begin") + ImageRecord("BackImageDraw", 15000, 15000),
      int64_t{15000} * 15000 * 4);
  add("plane image of 15000 x 15000", false, Str("File Begin") + ImageRecord("ScalePlaneDrawXZ", 15000, 15000),
      int64_t{15000} * 15000 * 4);
  add("a body going on past its end marker", false, Str("File Begin") + Str("File End"), int64_t{1000} << 20);
  add("a draw-setting line of 950 MB", true, Str("File Begin") + Str("DrawSetting Begin") + Int(1) + Int(950000000),
      950000000, 'x');
  add("250 M empty lines", true, Str("File Begin") + Str("ShapeSetting Begin") + Int(250000000),
      int64_t{250000000} * 4);
  add("a 900 MB image", true, Str("File Begin") + ImageRecord("BackImageDraw", 15000, 15000), 900000000);
  {
    HostileFile f{"3.5 M empty entities", false, ZlibBomb(), 0};
    f.Body.Add(ShapeWith("")).Repeat(point, 3500000);
    files.push_back(std::move(f));
  }
  {
    HostileFile f{"9 M empty data-set sections", false, ZlibBomb(), 0};
    f.Body.Add(Str("File Begin")).Repeat(Str("ShapeData Begin") + Str("ShapeData End"), 9000000);
    files.push_back(std::move(f));
  }
  for (HostileFile& f : files) {
    SCOPED_TRACE(f.Name);
    const std::string bytes = (f.Settings ? kSettingFrame : kDocumentFrame) + f.Body.Stream();
    ASSERT_LT(bytes.size(), size_t{1} << 20);
    ASSERT_GT(f.Body.Inflated(), int64_t{256} << 20);
    ExpectRefused(bytes, f.Settings, "the file is damaged or too large");
  }
}

// Constant data is honest: a mesh of half a million points at the origin,
// one value each, all zeros, deflates by a thousand and still reads.
TEST_F(BinaryHostileFilesTest, ConstantDataWithinTheFloorReads) {
  const int32_t n = 500000;
  ZlibBomb body;
  body.Add(ShapeWith(MeshHeader({n, 0, 0, 0, 0, 0, 0, 0, 1}))).Fill(int64_t{n} * 24);
  body.Add(Str("a") + Int(n) + Int(1) + Int(0)).Fill(int64_t{n} * 8);
  body.Add(Int(0) + Str("GeometryTable End") + Str("ShapeData End") + Str("File End"));
  const std::string bytes = kDocumentFrame + body.Stream();
  ASSERT_GT(body.Inflated() / static_cast<int64_t>(bytes.size()), ReadBudget::kInflateRatio);
  const std::string path = dir.File("zeros.mirvex");
  WriteBytes(path, bytes);
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  std::vector<std::string> messages;
  ASSERT_TRUE(core.LoadDataFile(path, &messages, false)) << (messages.empty() ? "" : messages[0]);
  ASSERT_EQ(core.GetDataCount(), 1);
  EXPECT_EQ((*core.GetDataAt(0)->Data.Model.Entities.begin())->Model.PointCount(), n);
}

namespace {

std::string Inflate(const std::string& stream) {
  std::string out(size_t{1} << 24, '\0');
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(stream.data()),
                 static_cast<uLong>(stream.size())) != Z_OK)
    return std::string();
  out.resize(size);
  return out;
}

}  // namespace

// A body cut inside a drawing's, a labelled mesh's, a table's or a CAD
// model's data set (the zlib stream itself whole) is refused with a reason
// and changes nothing; so is a body that ends before its first section. A
// body that ends after whole data sets still reads them all.
TEST_F(BinaryHostileFilesTest, BodiesCutInsideADataSetSayWhy) {
  std::vector<std::pair<std::string, std::string>> documents;
  for (const char* name : {"fixture_drawing.mirvex", "fixture_mesh_labels.mirvex", "fixture_table.mirvex"})
    documents.emplace_back(name, ReadBytes(DataPath(std::string("fuzz/binary/") + name)));
  {
    CGraphDrawCore model;
    model.SetLanguage(mirvex::Language::English);
    std::vector<std::string> messages;
    ASSERT_TRUE(model.LoadDataFile(DataPath("iges/holed_block.igs"), &messages, false));
    const std::string path = dir.File("model.mirvex");
    ASSERT_TRUE(model.SaveGraphFile(path, true, &messages));
    documents.emplace_back("model", ReadBytes(path));
  }
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  std::vector<std::string> messages;
  ASSERT_TRUE(core.LoadDataFile(DataPath("csv/ft1_header.csv"), &messages, false));
  const std::string before = GraphSnapshot(core);
  const std::string path = dir.File("cut.mirvex");
  for (const auto& [name, bytes] : documents) {
    SCOPED_TRACE(name);
    const std::string frame = bytes.substr(0, 29), body = Inflate(bytes.substr(29));
    ASSERT_FALSE(body.empty());
    const size_t dataEnd = body.rfind("ShapeData End") + 13;
    ASSERT_NE(dataEnd, std::string::npos + 13);
    // Every marker's start inside the data sets, and a stride between.
    std::vector<size_t> cuts = {0, 14};
    for (size_t at = 0; (at = body.find(" Begin", at + 1)) < dataEnd;) cuts.push_back(body.rfind('\0', at) - 3);
    for (size_t at = 0; (at = body.find(" End", at + 1)) < dataEnd;) cuts.push_back(body.rfind('\0', at) - 3);
    for (size_t at = 15; at < dataEnd; at += 61) cuts.push_back(at);
    // Cuts between data sets read (below); every other cut is inside one.
    std::vector<size_t> between;
    for (size_t at = 0; (at = body.find("ShapeData End", at + 1)) != std::string::npos;) between.push_back(at + 13);
    for (const size_t cut : cuts) {
      if (cut >= dataEnd || std::find(between.begin(), between.end(), cut) != between.end()) continue;
      WriteBytes(path, frame + mirvex::test::Compressed(body.substr(0, cut)));
      messages.clear();
      ASSERT_FALSE(core.LoadDataFile(path, &messages, cut % 2 == 0)) << cut;
      ASSERT_EQ(messages.size(), 1u) << cut;
      EXPECT_EQ(messages[0].rfind("Can't read cut.mirvex: ", 0), 0u) << messages[0];
      ASSERT_EQ(GraphSnapshot(core), before) << cut;
    }
    // Cut after the last data set, between sections: every data set reads.
    WriteBytes(path, frame + mirvex::test::Compressed(body.substr(0, dataEnd)));
    CGraphDrawCore whole;
    whole.SetLanguage(mirvex::Language::English);
    messages.clear();
    EXPECT_TRUE(whole.LoadDataFile(path, &messages, false)) << (messages.empty() ? "" : messages[0]);
    EXPECT_GE(whole.GetDataCount(), 1);
  }
}
