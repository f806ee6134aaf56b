// The system keys of the INI file over a document's live fields: defaults,
// the rules of the selection sections, and every key under its name.
#include "core/SystemSettingKeys.h"

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "core/AnimationController.h"
#include "core/CGraphDrawCore.h"
#include "core/DataFileWatcher.h"
#include "files/CIniFile.h"
#include "FullFileSystem.h"
#include "IniTestFolders.h"
#include "util/StringHelpers.h"
#include "TestSupport.h"

using mirvex::test::IniTestFolders;
using mirvex::test::ReadBytes;
using mirvex::test::WriteBytes;

namespace {

// The fields of a selection tool and its point list under the names of the
// keys of its section.
struct ToolFields {
  // Binds references and copies nothing, so setting a field here changes the core, and the core
  // must outlive this object. The index is zero-based while the section names count from one: t =
  // 0 stands for Select1, t = 1 for Select2. The fields come from two arrays: the line and shape
  // colours from GraphTools[t], the rest from SelectPoints[t]. LineColor is bound to a member of
  // another name, RectangleColor.
  ToolFields(CGraphDrawCore& core, int t)
      : LineColor(core.GraphTools[t].RectangleColor), ShapeColor(core.GraphTools[t].ShapeColor),
        MarkerColor(core.SelectPoints[t].MarkerColor), MarkerSize(core.SelectPoints[t].MarkerSize),
        MarkerShadeFlg(core.SelectPoints[t].MarkerShadeFlg), MarkerType(core.SelectPoints[t].MarkerType),
        LabelNumberDrawFlg(core.SelectPoints[t].LabelNumberDrawFlg),
        LabelCoordinateDrawFlg(core.SelectPoints[t].LabelCoordinateDrawFlg),
        LabelCoordinatePrintValueType(core.SelectPoints[t].LabelCoordinatePrintValueType),
        LabelCoordinatePrintValueFiguret(core.SelectPoints[t].LabelCoordinatePrintValueFiguret),
        LabelDataDrawFlg(core.SelectPoints[t].LabelDataDrawFlg),
        LabelDataNameDrawFlg(core.SelectPoints[t].LabelDataNameDrawFlg),
        LabelDataPrintValueType(core.SelectPoints[t].LabelDataPrintValueType),
        LabelDataPrintValueFiguret(core.SelectPoints[t].LabelDataPrintValueFiguret),
        LabelLineColor(core.SelectPoints[t].LabelLineColor), LabelLineWidth(core.SelectPoints[t].LabelLineWidth),
        LabelEdgeColor(core.SelectPoints[t].LabelEdgeColor), LabelEdgeWidth(core.SelectPoints[t].LabelEdgeWidth),
        LabelBackColor(core.SelectPoints[t].LabelBackColor),
        MarkerFontName(core.SelectPoints[t].Template.FontFace),
        MarkerFontSize(core.SelectPoints[t].Template.FontSize),
        MarkerFontColor(core.SelectPoints[t].Template.Color) {}
  // A reference to an array of three keeps the length in the type, so binding a member of another
  // size would not compile, and s.LineColor + 3 is a valid end pointer.
  double (&LineColor)[3];
  double (&ShapeColor)[3];
  double (&MarkerColor)[3];
  double& MarkerSize;
  bool& MarkerShadeFlg;
  int32_t& MarkerType;
  bool& LabelNumberDrawFlg;
  bool& LabelCoordinateDrawFlg;
  int32_t& LabelCoordinatePrintValueType;
  int32_t& LabelCoordinatePrintValueFiguret;
  bool& LabelDataDrawFlg;
  bool& LabelDataNameDrawFlg;
  int32_t& LabelDataPrintValueType;
  int32_t& LabelDataPrintValueFiguret;
  double (&LabelLineColor)[3];
  double& LabelLineWidth;
  double (&LabelEdgeColor)[3];
  double& LabelEdgeWidth;
  double (&LabelBackColor)[3];
  std::string& MarkerFontName;
  int32_t& MarkerFontSize;
  double (&MarkerFontColor)[3];
};

// A document's fields under the names of the keys that set them, as the
// INI format states their targets, the selection tools' sections included.
struct DocumentFields {
  // These three must stay declared above the references below, because members are initialised in
  // declaration order and the references bind into them. A copy would keep references into the
  // object it was copied from, so pass a DocumentFields by reference or pointer.
  CGraphDrawCore Core;
  DataFileWatcher Watcher;
  AnimationController Animation;

  bool& ReadAfterScaleResetFlg = Core.ReadAfterScaleResetFlg;
  bool& ReadCsvSettingDataFlg = Core.ReadCsvSettingDataFlg;
  bool& ReReadFileUpdateFlg = Watcher.Enabled;
  bool& WindowSizeChangeFlg = Core.View.WindowSizeChangeFlg;
  bool& WindowSizeFitFlg = Core.View.WindowSizeFitFlg;
  bool& DeleteAfterScaleResetFlg = Core.DeleteAfterScaleResetFlg;
  bool& RunMultiAppFlg = Core.RunMultiAppFlg;
  int& AnimationType = Animation.Mode;
  int& TimeStep = Animation.Interval;
  bool& ImageTransparentFlg = Core.ImageTransparentFlg;
  double (&DrawSelectLineColor)[3] = Core.GlobalTool.RectangleColor;
  int32_t& MouseRotateType = Core.View.RotationMode;
  double& KeySettingRotateDelta = Core.View.KeyRotationStep;
  // Both elements refer to the same Core and differ in their index alone: Select[0] shows section
  // Select1, Select[1] shows Select2.
  ToolFields Select[2] = {ToolFields(Core, 0), ToolFields(Core, 1)};

  // The targets hold plain pointers into this object, so they must not be used after it is gone.
  // Of the watcher just the Enabled flag is handed over, while the core and the animation go in
  // whole.
  SystemSettingTargets Targets() {
    SystemSettingTargets t;
    t.Core = &Core;
    t.FileWatchFlg = &Watcher.Enabled;
    t.Animation = &Animation;
    return t;
  }
  // The values read land in this document through the pointers in t. Keys the INI file lacks are
  // handled too: they get a default, which for some keys is the value the field holds at the time
  // of the call. What was set before Read can therefore matter.
  void Read(const CIniFile& ini) {
    SystemSettingTargets t = Targets();
    SystemIniSettings().Read(ini, SystemSettingKeys(), t);
  }
  void Write(const CIniFile& ini) { SystemIniSettings().Write(ini, SystemSettingKeys(), Targets()); }
};

// v must point to at least three doubles. The checks are non-fatal, so one run reports each
// component that differs, and they allow the few units of rounding that EXPECT_DOUBLE_EQ accepts.
void ExpectTriple(const double* v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v[0], x);
  EXPECT_DOUBLE_EQ(v[1], y);
  EXPECT_DOUBLE_EQ(v[2], z);
}

// The style keys of a tool's section, for comparing two tools.
auto StyleOf(const ToolFields& s) {
  // Colours are copied into vectors because make_tuple would turn an array into a pointer, and two
  // tools would then compare by address instead of by content. MarkerColor and ShapeColor are left
  // out on purpose: the tools differ in them, and the tests check them separately. A new style key
  // has to be added here by hand to be compared.
  return std::make_tuple(std::vector<double>(s.LineColor, s.LineColor + 3), s.MarkerSize, s.MarkerShadeFlg,
                         s.MarkerType, s.LabelNumberDrawFlg, s.LabelCoordinateDrawFlg,
                         s.LabelCoordinatePrintValueType, s.LabelCoordinatePrintValueFiguret, s.LabelDataDrawFlg,
                         s.LabelDataNameDrawFlg, s.LabelDataPrintValueType, s.LabelDataPrintValueFiguret,
                         std::vector<double>(s.LabelLineColor, s.LabelLineColor + 3), s.LabelLineWidth,
                         std::vector<double>(s.LabelEdgeColor, s.LabelEdgeColor + 3), s.LabelEdgeWidth,
                         std::vector<double>(s.LabelBackColor, s.LabelBackColor + 3), s.MarkerFontName,
                         s.MarkerFontSize, std::vector<double>(s.MarkerFontColor, s.MarkerFontColor + 3));
}

// A missing and an empty file give the same settings, and what they write
// holds the defaults the INI format states (python's configparser reads the
// file). The second tool has the first one's style but its own marker
// colour, and each tool its own shape colour.
TEST(SystemIniSettings, MissingOrEmptyFileGivesEveryDefault) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is needed";
  IniTestFolders folders;
  CIniFile ini;
  DocumentFields s;
  // No INI file has been written yet, so this read meets missing keys throughout, and the write
  // after it creates the file that the script checks.
  s.Read(ini);
  s.Write(ini);
  const std::string written = ReadBytes(ini.GetPath());
  const std::string report = ini.GetPath() + ".report";
  // The script's output and errors both go to the report beside the INI file, and the report is
  // read just when the check fails. The single quotes keep a path with spaces in one piece. A
  // result of 0 means that the shell ran the script and the script ended without an error.
  EXPECT_EQ(std::system(("/usr/bin/python3 '" + mirvex::test::DataPath("settings/new_values.py") + "' ini '" +
                         ini.GetPath() + "' > '" + report + "' 2>&1")
                            .c_str()),
            0)
      << ReadBytes(report) << written;
  // Now the file exists but holds no key. A second, new document is read from it, so nothing the
  // first one holds can make the two results agree.
  WriteBytes(ini.GetPath(), "");
  DocumentFields t;
  t.Read(ini);
  t.Write(ini);
  // Compared byte for byte: order, number format and line breaks must match as well as the values.
  EXPECT_EQ(ReadBytes(ini.GetPath()), written);
  // Goes through pointers because copies of the documents would still refer to the originals'
  // fields.
  for (const DocumentFields* read : {&s, &t}) {
    EXPECT_EQ(StyleOf(read->Select[1]), StyleOf(read->Select[0]));
    ExpectTriple(read->Select[1].MarkerColor, 1.0, 0.0, 1.0);
    ExpectTriple(read->Select[0].ShapeColor, 0.0, 1.0, 0.5);
    ExpectTriple(read->Select[1].ShapeColor, 1.0, 0.5, 0.0);
  }
}

// Keys whose default is the value held keep it; the others return to their
// fixed default when missing.
TEST(SystemIniSettings, CurrentValuesServeAsDefaults) {
  IniTestFolders folders;
  CIniFile ini;
  DocumentFields s;
  // The values set here differ from those of a new document, or a fall back to a fixed default
  // would go unseen. For example, a new document writes Type=3, MouseRotateType=0 and
  // KeySettingRotateDelta=2.00000, while 1, 1 and 4.0 are set here.
  s.ReReadFileUpdateFlg = true;
  s.AnimationType = 1;
  s.TimeStep = 9;
  s.ImageTransparentFlg = true;
  s.MouseRotateType = 1;
  s.KeySettingRotateDelta = 4.0;
  // These four belong to the second tool, whose other style keys have fixed defaults, such as the
  // marker size reset below. Tool 1 is left alone, so the values expected after the read are the
  // ones tool 2 was given.
  s.Select[1].LabelCoordinatePrintValueType = 2;
  s.Select[1].LabelCoordinatePrintValueFiguret = 5;
  s.Select[1].LabelDataPrintValueType = 3;
  s.Select[1].LabelDataPrintValueFiguret = 6;
  // Fixed defaults
  s.ReadAfterScaleResetFlg = false;
  // Also set away from their defaults, but these must not survive the read: the marker size goes
  // from 50 back to 100 and the flag from true back to false.
  s.WindowSizeFitFlg = true;
  s.Select[1].MarkerSize = 50.0;
  s.Select[1].MarkerFontName = "Sans";
  s.Read(ini);
  EXPECT_TRUE(s.ReReadFileUpdateFlg);
  EXPECT_EQ(s.AnimationType, 1);
  EXPECT_EQ(s.TimeStep, 9);
  EXPECT_TRUE(s.ImageTransparentFlg);
  EXPECT_EQ(s.MouseRotateType, 1);
  EXPECT_DOUBLE_EQ(s.KeySettingRotateDelta, 4.0);
  EXPECT_EQ(s.Select[1].LabelCoordinatePrintValueType, 2);
  EXPECT_EQ(s.Select[1].LabelCoordinatePrintValueFiguret, 5);
  EXPECT_EQ(s.Select[1].LabelDataPrintValueType, 3);
  EXPECT_EQ(s.Select[1].LabelDataPrintValueFiguret, 6);
  EXPECT_TRUE(s.ReadAfterScaleResetFlg);
  EXPECT_FALSE(s.WindowSizeFitFlg);
  EXPECT_DOUBLE_EQ(s.Select[1].MarkerSize, 100.0);
  // The default name is written with full-width letters, and the comparison is by bytes, so the
  // same name typed in ASCII letters would not match.
  EXPECT_EQ(s.Select[1].MarkerFontName, "ＭＳ Ｐゴシック");
}

TEST(SystemIniSettings, SelectRulesApplyToReadValues) {
  IniTestFolders folders;
  CIniFile ini;
  // Each value here is out of range, malformed or a limit case, apart from the ShapeColor, which
  // is valid and must come through unchanged. The two sections take different bad values for the
  // same keys, for example a font size of 0 in one and -5 in the other.
  WriteBytes(ini.GetPath(),
             "[Select1]\nMarkerSize=0.5\nMarkerFontSize=0\nLabelDataPrintValueFiguret=-2\n"
             "LabelCoordinatePrintValueFiguret=-1\nLabelLineWidth=0.2\nLabelEdgeWidth=-3\nMarkerFontName=\n"
             "[Select2]\nMarkerFontSize=-5\nMarkerSize=abc\nLineColor=0.1,0.2\nShapeColor=1,1,1\n"
             "LabelLineWidth=nan\nLabelEdgeWidth=inf\n");
  DocumentFields s;
  s.Read(ini);
  EXPECT_DOUBLE_EQ(s.Select[0].MarkerSize, 1.0);
  // A font size of 0 is replaced by 12, not raised to the nearest allowed size as the marker size
  // is: there 0.5 becomes 1. The -5 of the second tool ends at 12 as well.
  EXPECT_EQ(s.Select[0].MarkerFontSize, 12);
  // Negative digit counts become 0: -2 here and -1 for the coordinate label.
  EXPECT_EQ(s.Select[0].LabelDataPrintValueFiguret, 0);
  EXPECT_EQ(s.Select[0].LabelCoordinatePrintValueFiguret, 0);
  EXPECT_DOUBLE_EQ(s.Select[0].LabelLineWidth, 1.0);
  EXPECT_DOUBLE_EQ(s.Select[0].LabelEdgeWidth, 1.0);
  EXPECT_EQ(s.Select[0].MarkerFontName, "");
  EXPECT_EQ(s.Select[1].MarkerFontSize, 12);
  EXPECT_DOUBLE_EQ(s.Select[1].MarkerSize, 1.0);  // junk reads as 0, then the lower limit
  // A nan is neither below nor above a limit, so a plain comparison with 1 would let it through.
  // Both nan and inf have to end at 1, the same as widths that are too small.
  EXPECT_DOUBLE_EQ(s.Select[1].LabelLineWidth, 1.0);
  EXPECT_DOUBLE_EQ(s.Select[1].LabelEdgeWidth, 1.0);
  // With two numbers out of three the whole colour falls back to its default. The 0.1 and 0.2 that
  // could be read are not kept.
  ExpectTriple(s.Select[1].LineColor, 0.5, 0.5, 1.0);
  ExpectTriple(s.Select[1].ShapeColor, 1, 1, 1);
}

TEST(SystemIniSettings, WriteSkipsHandOnlyKeysAndReadsBack) {
  IniTestFolders folders;
  CIniFile ini;
  DocumentFields s;
  s.RunMultiAppFlg = false;
  s.TimeStep = 11;
  s.ImageTransparentFlg = true;
  s.DrawSelectLineColor[0] = 0.25;
  s.Select[0].MarkerType = 4;
  // Just the third component is changed, so the line expected below, 0.500000,0.500000,0.750000,
  // shows two default components next to a set one.
  s.Select[1].LineColor[2] = 0.75;
  s.Select[0].MarkerFontName = "Noto Sans CJK JP";
  s.Write(ini);
  std::string text = ReadBytes(ini.GetPath());
  // Searching for the block as one string checks more than the values: the keys must follow each
  // other in this order right after the header, with nothing in between.
  EXPECT_NE(text.find("[System]\nReadAfterScaleResetFlg=1\nReadCsvSettingDataFlg=1\nReReadFileUpdateFlg=0\n"
                      "WindowSizeChangeFlg=1\nWindowSizeFitFlg=0\nDeleteAfterScaleResetFlg=1\nRunMultiAppFlg=0\n"),
            std::string::npos);
  EXPECT_NE(text.find("[Animation]\nType=3\nTimeStep=11\n"), std::string::npos);
  EXPECT_NE(text.find("[CopyClipboard]\nImageTransparentFlg=1\n"), std::string::npos);
  // The step is written with five decimals, while the components of a colour have six. A change of
  // either format breaks these texts.
  EXPECT_NE(text.find("[DrawData]\nMouseRotateType=0\nKeySettingRotateDelta=2.00000\n"), std::string::npos);
  // Tool 1 writes its marker keys, tool 2 its LineColor alone; neither its
  // shape colour.
  EXPECT_NE(text.find("[Select1]\nMarkerColor="), std::string::npos);
  // Searches the whole text, so it covers both tools' sections at once.
  EXPECT_EQ(text.find("ShapeColor"), std::string::npos);
  // Cuts out the section from its header to the next opening bracket, or to the end of the text if
  // none follows. The search for the next one starts at second + 1 to step over the section's own
  // bracket. When another section follows, the cut also holds the blank line between them, hence
  // the extra line break in the expected text.
  const size_t second = text.find("[Select2]\n");
  ASSERT_NE(second, std::string::npos);
  const size_t next = text.find('[', second + 1);
  EXPECT_EQ(text.substr(second, next == std::string::npos ? std::string::npos : next - second),
            "[Select2]\nLineColor=0.500000,0.500000,0.750000\n" + std::string(next == std::string::npos ? "" : "\n"));
  // A new document, so the changed values can have come from the file alone.
  DocumentFields r;
  r.Read(ini);
  EXPECT_FALSE(r.RunMultiAppFlg);
  EXPECT_EQ(r.TimeStep, 11);
  EXPECT_TRUE(r.ImageTransparentFlg);
  EXPECT_DOUBLE_EQ(r.DrawSelectLineColor[0], 0.25);
  EXPECT_EQ(r.Select[0].MarkerType, 4);
  EXPECT_DOUBLE_EQ(r.Select[1].LineColor[2], 0.75);
  EXPECT_EQ(r.Select[0].MarkerFontName, "Noto Sans CJK JP");
}

// Every key under its exact name: a hand-written file with a value other than
// the default for each key is read and written back unchanged, apart from
// the keys only ever put in by hand: LineColor of Select1, both ShapeColors
// and the style keys of Select2.
TEST(SystemIniSettings, EveryKeyReadsAndWritesUnderItsName) {
  // One line of the INI file. With handOnly set, the key is read but never written by the program.
  struct Row {
    std::string section, key, value;
    bool handOnly;
  };
  // The rows must stand in the order in which the program writes them and in its number format,
  // because the written file is compared with them byte for byte. A value such as 4.5 would be
  // read correctly but fail the comparison with 4.50000.
  std::vector<Row> rows = {{"System", "ReadAfterScaleResetFlg", "0", false},
                           {"System", "ReadCsvSettingDataFlg", "0", false},
                           {"System", "ReReadFileUpdateFlg", "1", false},
                           {"System", "WindowSizeChangeFlg", "0", false},
                           {"System", "WindowSizeFitFlg", "1", false},
                           {"System", "DeleteAfterScaleResetFlg", "0", false},
                           {"System", "RunMultiAppFlg", "0", false},
                           {"Animation", "Type", "1", false},
                           {"Animation", "TimeStep", "9", false},
                           {"CopyClipboard", "ImageTransparentFlg", "1", false},
                           {"DrawSelect", "LineColor", "0.100000,0.200000,0.300000", false},
                           {"DrawData", "MouseRotateType", "1", false},
                           {"DrawData", "KeySettingRotateDelta", "4.50000", false}};
  for (int t = 1; t <= 2; ++t) {
    const std::string sec = "Select" + std::to_string(t), n = std::to_string(t);
    // The tool's number is worked into its colours and numbers so that mixed-up sections show. For
    // t = 2 this gives 0.250000,0.500000,0.000002, and the marker size below becomes 52.00000. The
    // flags are 0 for both tools.
    const std::string triple = "0.250000,0.500000,0.00000" + n;
    // Each tool adds 22 rows: LineColor, ShapeColor and 20 style keys from MarkerColor on.
    // LineColor is hand-only for tool 1 and written for tool 2. The loop below marks the last 20
    // rows of tool 2, so adding or removing a style key means changing that count too.
    rows.insert(rows.end(), {{sec, "LineColor", "0.000000,0.000000,0.00000" + n, t == 1},
                             {sec, "ShapeColor", "0.300000,0.300000,0.00000" + n, true},
                             {sec, "MarkerColor", triple, false},
                             {sec, "MarkerSize", "5" + n + ".00000", false},
                             {sec, "MarkerShadeFlg", "0", false},
                             {sec, "MarkerType", "4" + n, false},
                             {sec, "LabelNumberDrawFlg", "0", false},
                             {sec, "LabelCoordinateDrawFlg", "0", false},
                             {sec, "LabelCoordinatePrintValueType", "2" + n, false},
                             {sec, "LabelCoordinatePrintValueFiguret", "5" + n, false},
                             {sec, "LabelDataDrawFlg", "0", false},
                             {sec, "LabelDataNameDrawFlg", "0", false},
                             {sec, "LabelDataPrintValueType", "1" + n, false},
                             {sec, "LabelDataPrintValueFiguret", "4" + n, false},
                             {sec, "LabelLineColor", "0.100000,0.100000,0.00000" + n, false},
                             {sec, "LabelLineWidth", "2." + n + "0000", false},
                             {sec, "LabelEdgeColor", "0.200000,0.200000,0.00000" + n, false},
                             {sec, "LabelEdgeWidth", "3." + n + "0000", false},
                             {sec, "LabelBackColor", "0.900000,0.900000,0.00000" + n, false},
                             {sec, "MarkerFontName", "Noto Sans " + n, false},
                             {sec, "MarkerFontSize", "1" + n, false},
                             {sec, "MarkerFontColor", "0.400000,0.400000,0.00000" + n, false}});
    // The second tool's style keys are only ever put in by hand.
    if (t == 2)
      for (auto r = rows.end() - 20; r != rows.end(); ++r) r->handOnly = true;
  }
  // Builds the file's text from the rows, which are captured by reference, so a row changed later
  // shows in the next call. A header is put out when the section differs from that of the last row
  // used, so rows of one section must stay together. Blank lines go between sections, not before
  // the first.
  auto text = [&rows](bool withHandOnly) {
    std::string out, section;
    for (const Row& r : rows) {
      if (r.handOnly && !withHandOnly) continue;
      if (r.section != section) out += (section.empty() ? "[" : "\n[") + r.section + "]\n";
      section = r.section;
      out += r.key + "=" + r.value + "\n";
    }
    return out;
  };
  IniTestFolders folders;
  CIniFile ini;
  WriteBytes(ini.GetPath(), text(true));
  DocumentFields s;
  s.Read(ini);
  // These three colours are never written back, so the comparison of the written file could not
  // show whether they were read.
  ExpectTriple(s.Select[0].LineColor, 0, 0, 0.000001);
  ExpectTriple(s.Select[0].ShapeColor, 0.3, 0.3, 0.000001);
  ExpectTriple(s.Select[1].ShapeColor, 0.3, 0.3, 0.000002);
  // Without the old file the write has nothing to keep, and the text can come just from the
  // document's fields.
  ASSERT_EQ(::unlink(ini.GetPath().c_str()), 0);
  s.Write(ini);
  EXPECT_EQ(ReadBytes(ini.GetPath()), text(false));
  // Over the hand-written file the keys never written stay as they were, also
  // one the read adjusted (a marker size below 1).
  for (Row& r : rows)
    if (r.section == "Select2" && r.key == "MarkerSize") r.value = "0.5";
  // The marker size of Select2 is now 0.5, which the read raises to 1. If the write touched that
  // key the file would hold 1.00000, so finding 0.5 again proves it was left alone.
  WriteBytes(ini.GetPath(), text(true));
  DocumentFields edited;
  edited.Read(ini);
  EXPECT_DOUBLE_EQ(edited.Select[1].MarkerSize, 1.0);
  edited.Write(ini);
  EXPECT_EQ(ReadBytes(ini.GetPath()), text(true));
}

// Saving the settings replaces the file once, with every key in it.
TEST(SystemIniSettings, WriteIsOneReplacementOfTheFile) {
  IniTestFolders folders;
  CIniFile ini;
  // An unrelated section, to show that the replacement carries over what the program does not
  // know.
  WriteBytes(ini.GetPath(), "[Other]\nKeep=1\n");
  // Non-blocking, so the reading loop below ends once the queue is empty instead of waiting for
  // another event.
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // The folder is watched, not the file, because a file moved into place is a new one that a watch
  // on the old file would not report. The watch starts after the test's own write above, so that
  // one is not counted.
  ASSERT_GE(inotify_add_watch(watch, GetFolderPath(ini.GetPath()).c_str(), IN_MOVED_TO), 0);
  DocumentFields().Write(ini);
  int replacements = 0;
  alignas(inotify_event) char buffer[8192];
  // One read can return several events. Each is a fixed header followed by len bytes of name, so
  // the step to the next is the sum of both. The buffer is aligned because its bytes are used as
  // inotify_event directly.
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
    for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
      ++replacements;
  close(watch);
  // None would mean that the file was written in place, and more than one that the settings were
  // saved in parts, with an incomplete file in between.
  EXPECT_EQ(replacements, 1);
  const std::string text = ReadBytes(ini.GetPath());
  EXPECT_NE(text.find("[Other]\nKeep=1\n"), std::string::npos);
  EXPECT_NE(text.find("[Select2]\nLineColor="), std::string::npos);
  EXPECT_NE(text.find("MarkerFontColor=0.000000,0.000000,0.000000\n"), std::string::npos);
}

// A write that meets a full disk keeps the INI file as it was and says so,
// with the system's reason, in the core's language.
TEST(SystemIniSettings, AWriteOnAFullDiskKeepsTheFileAndSaysWhy) {
  mirvex::test::FullFileSystem disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  // The folder and the program path must be set before the CIniFile below is made, since the INI
  // file takes its place and name from them: MirvexPlus_x64 gives MirvexPlus_x64.ini.
  mirvex::test::ScopedEnv user("XDG_CONFIG_HOME", disk.Path().c_str());
  mirvex::SetProgramFilePath("/opt/mirvex/MirvexPlus_x64");
  const CIniFile ini;
  WriteBytes(ini.GetPath(), "[Other]\nKeep=1\n");
  DocumentFields fields;
  std::string message;
  // The first save still has room and must succeed. It puts the full settings into the file, and
  // the copy taken next is what later failures are measured against.
  ASSERT_TRUE(WriteSystemSettings(fields.Targets(), message));
  const std::string before = ReadBytes(ini.GetPath());
  disk.Fill();
  // Changed after the good save, so a write that got through would alter the file and be noticed.
  fields.TimeStep = 9;
  // Said is the start of the message, not all of it. The Japanese case stops after the first line
  // and leaves the rest open.
  const struct {
    mirvex::Language Language;
    std::string Said;
  } cases[] = {
      {mirvex::Language::English,
       "The system settings were not saved; the INI file keeps its earlier ones.\n"
       "Can't save MirvexPlus_x64.ini: No space left on device."},
      {mirvex::Language::Japanese, "システム設定を保存できませんでした。INI ファイルは前の設定のままです。\n"},
  };
  for (const auto& c : cases) {
    // The language is set on the core, which the targets point to, so the same failing call has to
    // answer in another language.
    fields.Core.SetLanguage(c.Language);
    message.clear();
    EXPECT_FALSE(WriteSystemSettings(fields.Targets(), message));
    EXPECT_EQ(message.substr(0, c.Said.size()), c.Said);
    EXPECT_NE(message.find("MirvexPlus_x64.ini"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(ini.GetPath()), before);
  }
  mirvex::SetProgramFilePath("");
}

// Each key sets the field the format names for it, and no other.
TEST(SystemIniSettings, EachKeySetsItsOwnField) {
  // Flattens the document into 15 numbers: 0 to 6 the flags, 7 the animation type, 8 the time
  // step, 9 the transparency, 10 to 12 the line colour, 13 the rotation type and 14 the rotation
  // step. The cases below name these positions, so a value inserted in the middle shifts the ones
  // after it.
  auto fields = [](const DocumentFields& d) {
    std::vector<double> v;
    for (bool flag : {d.ReadAfterScaleResetFlg, d.ReadCsvSettingDataFlg, d.ReReadFileUpdateFlg, d.WindowSizeChangeFlg,
                      d.WindowSizeFitFlg, d.DeleteAfterScaleResetFlg, d.RunMultiAppFlg})
      v.push_back(flag);
    v.insert(v.end(), {static_cast<double>(d.AnimationType), static_cast<double>(d.TimeStep),
                       static_cast<double>(d.ImageTransparentFlg), d.DrawSelectLineColor[0], d.DrawSelectLineColor[1],
                       d.DrawSelectLineColor[2], static_cast<double>(d.MouseRotateType), d.KeySettingRotateDelta});
    return v;
  };
  const struct {
    const char* section;
    const char* key;
    const char* value;
    size_t field;  // the first of the values it sets in `fields`
    std::vector<double> set;
  } cases[] = {{"System", "ReadAfterScaleResetFlg", "0", 0, {0}},
               {"System", "ReadCsvSettingDataFlg", "0", 1, {0}},
               {"System", "ReReadFileUpdateFlg", "1", 2, {1}},
               {"System", "WindowSizeChangeFlg", "0", 3, {0}},
               {"System", "WindowSizeFitFlg", "1", 4, {1}},
               {"System", "DeleteAfterScaleResetFlg", "0", 5, {0}},
               {"System", "RunMultiAppFlg", "0", 6, {0}},
               {"Animation", "Type", "1", 7, {1}},
               {"Animation", "TimeStep", "9", 8, {9}},
               {"CopyClipboard", "ImageTransparentFlg", "1", 9, {1}},
               {"DrawSelect", "LineColor", "0.25,0.5,0.75", 10, {0.25, 0.5, 0.75}},
               {"DrawData", "MouseRotateType", "1", 13, {1}},
               {"DrawData", "KeySettingRotateDelta", "4.5", 14, {4.5}}};
  IniTestFolders folders;
  CIniFile ini;
  // Read without a file, so it holds the defaults that the other fields must still have in each
  // case.
  DocumentFields untouched;
  untouched.Read(ini);
  for (const auto& c : cases) {
    // The file is replaced for each case and holds a single key. The document is new each time as
    // well, because some keys keep the value held when missing and would carry over the previous
    // case.
    WriteBytes(ini.GetPath(), std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    DocumentFields d;
    d.Read(ini);
    std::vector<double> expected = fields(untouched);
    // The expected result is the defaults with just this key's values laid over them. For the line
    // colour, 0.25, 0.5 and 0.75 replace positions 10 to 12. Comparing the whole vector then shows
    // both a key that misses its field and one that changes another.
    std::copy(c.set.begin(), c.set.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.field));
    EXPECT_EQ(fields(d), expected) << c.key;
  }
}

}  // namespace
