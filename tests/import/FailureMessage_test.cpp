// Failure reasons into the messages of both languages.
#include "import/FailureMessage.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cad/GeometryModel.h"
#include "cad/IgesReader.h"
#include "resources/UiResources.h"

using mirvex::Language;

namespace {

// Counts the "%s" marks in a text. The search resumes two characters on, past the mark just found,
// so "%s of %s" gives 2 and a text without marks gives 0.
size_t Placeholders(const std::string& text) {
  size_t n = 0;
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++n;
  return n;
}

// Every code has its own text in both languages, with as many details in
// each, and no reason text falls back to its key.
TEST(FailureMessage, EveryCodeHasTextsInBothLanguages) {
  // The cast from int visits every code only while the enumerators run without gaps from 0 and
  // Count stays last.
  for (int i = 0; i < static_cast<int>(FailureCode::Count); ++i) {
    const auto code = static_cast<FailureCode>(i);
    const std::string key = std::string("Fail") + FailureCodeName(code);
    SCOPED_TRACE(key);
    const auto& english = mirvex::UiTextTable(mirvex::Language::English);
    const auto& japanese = mirvex::UiTextTable(mirvex::Language::Japanese);
    // These are assertions, not expectations, because at() below would throw for a key that a
    // table lacks.
    ASSERT_EQ(english.count(key), 1u);
    ASSERT_EQ(japanese.count(key), 1u);
    // Both languages are filled from the same detail list, so a differing number of marks would
    // lose a detail or leave a mark unfilled in one of them.
    EXPECT_EQ(Placeholders(english.at(key)), Placeholders(japanese.at(key)));
    // System is exempt from having to differ. Its English text is nothing but the detail, as the
    // "a\nb" case further down shows, so there may be no words to translate.
    if (code != FailureCode::System) {
      EXPECT_NE(english.at(key), japanese.at(key));
    }
  }
}

// What an exception that ends a read means: out of memory for a bad_alloc
// of any form, an unexpected failure for anything else.
TEST(FailureMessage, ExceptionsThatEndAReadSayWhy) {
  // Lambdas without captures convert to plain function pointers, which lets each row carry its own
  // throw statement. The int thrown in the last row covers exceptions that don't derive from
  // std::exception.
  const struct {
    void (*Throw)();
    const char* English;
    const char* Japanese;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, "Can't read t.csv: there is not enough memory.", "t.csv を読めません: メモリが足りません"},
      {[] { throw std::bad_array_new_length(); }, "Can't read t.csv: there is not enough memory.",
       "t.csv を読めません: メモリが足りません"},
      {[] { throw std::length_error("vector"); }, "Can't read t.csv: the read failed unexpectedly.",
       "t.csv を読めません: 読み込みが予期せず失敗しました"},
      {[] { throw 7; }, "Can't read t.csv: the read failed unexpectedly.", "t.csv を読めません: 読み込みが予期せず失敗しました"},
  };
  for (const auto& c : cases) {
    FailureReason reason;
    try {
      c.Throw();
    } catch (...) {
      // CaughtExceptionFailure takes no argument, so it has to be called inside the handler, while
      // the exception is still the current one.
      reason.Fail(CaughtExceptionFailure());
    }
    // Only the last part of the path is shown: "/d/t.csv" appears as "t.csv" in both languages.
    EXPECT_EQ(ReadFailureMessage(reason, "/d/t.csv", Language::English), c.English);
    EXPECT_EQ(ReadFailureMessage(reason, "/d/t.csv", Language::Japanese), c.Japanese);
  }
}

// Read and save sentences drop the folder and put the reason after a colon. With an empty path the
// save sentence leaves out the name altogether, rather than showing a blank one. English sentences
// close with a full stop, Japanese ones don't.
TEST(FailureMessage, SentencesNameTheFileInEachLanguage) {
  const FailureReason open(FailureCode::OpenFailed);
  const FailureReason grid(FailureCode::MissingGridNumber, "17");
  const struct {
    std::string got, want;
  } cases[] = {
      {ReadFailureMessage(open, "/data/a b.csv", Language::English), "Can't read a b.csv: the file can't be opened."},
      {ReadFailureMessage(open, "/data/a b.csv", Language::Japanese), "a b.csv を読めません: ファイルを開けません"},
      {ReadFailureMessage(grid, "m.nas", Language::English),
       "Can't read m.nas: an element refers to GRID point 17, which the file doesn't have."},
      {ReadFailureMessage(grid, "m.nas", Language::Japanese), "m.nas を読めません: 要素が参照するGRID点 17 がありません"},
      {SaveFailureMessage(FailureReason(FailureCode::NoPath), "", Language::English),
       "Can't save: no file name was given."},
      {SaveFailureMessage(FailureReason(FailureCode::NoPath), "", Language::Japanese), "保存できません: ファイル名がありません"},
      {SaveFailureMessage(FailureReason(FailureCode::System, "Permission denied"), "/x/out.stl", Language::English),
       "Can't save out.stl: Permission denied."},
      {SaveFailureMessage(FailureReason(FailureCode::NoFaces), "/x/out.stl", Language::Japanese),
       "out.stl を保存できません: 三角形や四角形の要素がありません"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Several details, a byte offset and the inlined file a reason came through.
TEST(FailureMessage, DetailsOffsetsAndInlinedFiles) {
  // Line breaks separate the details, which fill the text in order: the name t.png, then 16384
  // pixels a side, then 33554432 in all.
  FailureReason texture(FailureCode::VrmlTextureTooLarge, "t.png\n16384\n33554432");
  EXPECT_EQ(FailureText(texture, Language::English),
            "the texture image \"t.png\" is larger than a texture may be (16384 pixels a side, 33554432 pixels in all)");
  EXPECT_EQ(FailureText(texture, Language::Japanese), "テクスチャ画像「t.png」が大きすぎます（1辺 16384 画素、全体で 33554432 画素まで）");
  // A single detail keeps its line breaks.
  EXPECT_EQ(FailureText(FailureReason(FailureCode::System, "a\nb"), Language::English), "a\nb");
  FailureReason truncated(FailureCode::JwwTruncated);
  // An offset set on the reason is added in brackets after the text, so callers don't write it
  // into the detail.
  truncated.Offset = 120;
  EXPECT_EQ(FailureText(truncated, Language::English), "the file ends early (at byte 120)");
  EXPECT_EQ(FailureText(truncated, Language::Japanese), "ファイルが途中で終わっています (120バイト目)");
  FailureReason cycle(FailureCode::VrmlInlineCycle);
  // File names the inlined file where reading stopped, while the path passed below is the file the
  // user opened. The sentence gives both, each without its folder, the opened one first.
  cycle.File = "parts/b.wrl";
  EXPECT_EQ(ReadFailureMessage(cycle, "/s/a.wrl", Language::English),
            "Can't read a.wrl: the inlined file \"b.wrl\": it inlines a file that is already being read (an Inline "
            "cycle).");
  // The composite limit the text names is the reader's.
  EXPECT_NE(FailureText(FailureReason(FailureCode::IgesCompositesTooLarge), Language::English)
                .find(std::to_string(IgesReader::kMaxCompositeMembers)),
            std::string::npos);
}

// The graph document's and the settings file's reasons, as the program has
// always worded them.
TEST(FailureMessage, DocumentAndSettingsReasons) {
  // Shortens the rows below: the path is fixed, and the sentence must show it as g.txt.
  const auto read = [](FailureCode code, const char* detail, Language language) {
    return ReadFailureMessage(FailureReason(code, detail), "/d/g.txt", language);
  };
  // Settings sentences keep the full path /d/s.txt, unlike the read sentences, and have no closing
  // full stop in English.
  const auto setting = [](FailureCode code, const char* detail, Language language) {
    return SettingFileFailureMessage(FailureReason(code, detail), "/d/s.txt", language);
  };
  const Language en = Language::English, ja = Language::Japanese;
  // SettingBadValue carries five details: value, key, section, line and the conversion error.
  // English shows all five in that order. Japanese starts with the section, then key, value and
  // line, and leaves out the conversion error, so the order of the details can't be changed to
  // suit one language alone.
  const struct {
    std::string got, want;
  } cases[] = {
      {read(FailureCode::DocumentCutAfterGraphData, "", en),
       "Can't read g.txt: the document ends after a #GraphData line."},
      {read(FailureCode::DocumentCutAfterGraphData, "", ja), "g.txt を読めません: #GraphData の後に行がありません"},
      {read(FailureCode::NoGraphDataBlock, "", en), "Can't read g.txt: it holds no data set (#GraphData block)."},
      {read(FailureCode::NoGraphDataBlock, "", ja), "g.txt を読めません: #GraphData のブロックがありません"},
      {read(FailureCode::NoDocumentDataSet, "3", en), "Can't read g.txt: it holds no data set 3."},
      {read(FailureCode::NoDocumentDataSet, "3", ja), "g.txt を読めません: 3 番目のデータがありません"},
      {read(FailureCode::DataSetTable, "2", en), "Can't read g.txt: the table of data set 2 can't be read."},
      {read(FailureCode::DataSetTable, "2", ja), "g.txt を読めません: 2 番目のデータの表を読めません"},
      {read(FailureCode::DataSetOutOfMemory, "4", en), "Can't read g.txt: data set 4: there is not enough memory."},
      {read(FailureCode::DataSetOutOfMemory, "4", ja), "g.txt を読めません: 4 番目のデータ: メモリが足りません"},
      {read(FailureCode::DataSetBadSetting, "1", en),
       "Can't read g.txt: data set 1: a value of its settings does not convert."},
      {read(FailureCode::DataSetBadSetting, "1", ja), "g.txt を読めません: 1 番目のデータ: 設定の値を読めません"},
      {read(FailureCode::DocumentOutOfMemory, "", en), "Can't read g.txt: there is not enough memory."},
      {read(FailureCode::DocumentOutOfMemory, "", ja), "g.txt を読めません: メモリが足りません"},
      {setting(FailureCode::SettingBadValue, "5 x\nWindowSize\n[Window]\n4\nnot an integer: x", en),
       "The settings file could not be read: /d/s.txt: the value \"5 x\" of WindowSize in [Window] (line 4) does not "
       "convert (not an integer: x)"},
      {setting(FailureCode::SettingBadValue, "5 x\nWindowSize\n[Window]\n4\nnot an integer: x", ja),
       "設定ファイルを読めません: /d/s.txt: [Window]のWindowSizeの値 \"5 x\" (4行目) を変換できません"},
      {setting(FailureCode::SettingEmpty, "", en), "The settings file could not be read: /d/s.txt: it holds no settings"},
      {setting(FailureCode::SettingEmpty, "", ja), "設定ファイルを読めません: /d/s.txt: 設定がありません"},
      {setting(FailureCode::SettingTooManyLegends, "1024", en),
       "The settings file could not be read: /d/s.txt: it holds more than 1024 legends"},
      {setting(FailureCode::SettingTooManyLegends, "1024", ja), "設定ファイルを読めません: /d/s.txt: 凡例が1024個を超えています"},
      {setting(FailureCode::SettingOutOfMemory, "", en), "The settings file could not be read: /d/s.txt: there is not enough memory"},
      {setting(FailureCode::SettingOutOfMemory, "", ja), "設定ファイルを読めません: /d/s.txt: メモリが足りません"},
      {setting(FailureCode::OpenFailed, "", ja), "設定ファイルを読めません: /d/s.txt: ファイルを開けません"},
      {setting(FailureCode::SettingNoTarget, "", en),
       "The settings file could not be read: /d/s.txt: there is no data set to apply it to, or the data file it names "
       "can't be read"},
      {setting(FailureCode::SettingNoTarget, "", ja),
       "設定ファイルを読めません: /d/s.txt: 適用するデータがないか、指定のデータファイルを読めません"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FailureMessage, CadDrawingsGiveAHeadAndASentence) {
  // The list starts with an entry to show that the calls append and don't clear what earlier steps
  // reported.
  std::vector<std::string> messages = {"earlier"};
  // Each call adds two entries: a head with the format's name and full path, then the reason as a
  // sentence of its own. In English that sentence starts with a capital and has no full stop.
  AppendCadFailureMessages(messages, "IGES", FailureReason(FailureCode::IgesNoDirectory), "/d/p.igs",
                           Language::English);
  AppendCadFailureMessages(messages, "DXF", FailureReason(FailureCode::OpenFailed), "/d/p.dxf", Language::Japanese);
  EXPECT_EQ(messages, (std::vector<std::string>{"earlier", "The IGES file can't be read: /d/p.igs",
                                                "The file has no directory entry section",
                                                "DXFファイルを読めません: /d/p.dxf", "ファイルを開けません"}));
}

// The entities a drawing can't show are named as their file names them where
// the reader kept that, else by their place; kinds left out are counted.
TEST(FailureMessage, LeftOutEntitiesAndKinds) {
  GeometryModel model;
  // The two arrays run in parallel, one place per entity. A DXF source holds the entity name and
  // its handle split by a line break, an IGES source the directory entry number, and None has
  // nothing to name the entity by.
  const EntitySourceForm forms[] = {EntitySourceForm::DxfEntity, EntitySourceForm::IgesEntry,
                                    EntitySourceForm::None};
  const char* sources[] = {"ELLIPSE\n2B", "17", ""};
  for (int i = 0; i < 3; ++i) {
    // The geometry type supplies the noun in brackets: "ellipse" for the first entity, "surface"
    // for the other two.
    CGeometry* e = model.Entities.AddNew(i == 0 ? GeometryEllipse : GeometryNurbsSurface);
    e->SourceForm = forms[i];
    e->Source = sources[i];
    model.Meshes.Entities.push_back(e);
    // The recorded index counts from 0 but the message counts from 1, so the unnamed entity at
    // index 2 is reported as "entity 3".
    model.UntessellatedLeaves.push_back(i);
  }
  model.CountLeftOut(LeftOutForm::VrmlNode, "IndexedLineSet");
  // Counting the same form and name twice gives one message with the number 2 and plural wording,
  // not two messages.
  model.CountLeftOut(LeftOutForm::VrmlProto, "Wheel");
  model.CountLeftOut(LeftOutForm::VrmlProto, "Wheel");
  model.CountLeftOut(LeftOutForm::VrmlGeometryUse, "BOX");
  std::vector<std::string> en, ja;
  AppendLeftOutEntityMessages(en, model, "/d/plan.wrl", Language::English);
  AppendLeftOutEntityMessages(ja, model, "/d/plan.wrl", Language::Japanese);
  // The counted kinds come first, in the order they were counted here, and the single entities
  // follow in index order.
  EXPECT_EQ(en, (std::vector<std::string>{
                    "plan.wrl: 1 IndexedLineSet node is not drawn", "plan.wrl: 2 instances of PROTO Wheel are not drawn",
                    "plan.wrl: 1 shape whose geometry is USE BOX is not drawn",
                    "plan.wrl: the ELLIPSE entity of handle 2B (ellipse) can't be drawn; it is left out and the rest "
                    "of the drawing is shown",
                    "plan.wrl: the entity of directory entry 17 (surface) can't be drawn; it is left out and the rest "
                    "of the drawing is shown",
                    "plan.wrl: entity 3 (surface) can't be drawn; it is left out and the rest of the drawing is shown"}));
  // Stops the test here if the sizes differ, since the lines below index into the Japanese list.
  ASSERT_EQ(ja.size(), en.size());
  EXPECT_EQ(ja[1], "plan.wrl: PROTO Wheel のインスタンス 2 個は表示しません");
  EXPECT_EQ(ja[3], "plan.wrl: ハンドル 2B の ELLIPSE 要素（楕円）は表示できないため除き、残りの図面を表示します");
  // The same pointers also stand in model.Entities, which created them. Emptying this list before
  // the model goes out of scope leaves each entity in one list only.
  model.Meshes.Entities.clear();

  // A file naming kinds without end gives the first ones by name and counts
  // the rest together.
  GeometryModel many;
  // Counts 40 kinds twice each, 80 parts in all. The checks below need kMaxLeftOutKinds to be less
  // than 40, or there would be no rest to sum up.
  for (int k = 0; k < 40; ++k)
    for (int n = 0; n < 2; ++n) many.CountLeftOut(LeftOutForm::DxfEntity, "KIND" + std::to_string(k));
  std::vector<std::string> lines;
  AppendLeftOutEntityMessages(lines, many, "many.dxf", Language::English);
  // One line for each named kind plus one closing line for all the others.
  ASSERT_EQ(lines.size(), kMaxLeftOutKinds + 1);
  EXPECT_EQ(lines[0], "many.dxf: 2 KIND0 entities are not drawn");
  // The closing line counts parts, not kinds, hence the factor 2. A limit of 30, for example,
  // would leave 10 kinds and report 20 more parts.
  EXPECT_EQ(lines.back(), "many.dxf: " + std::to_string(2 * (40 - kMaxLeftOutKinds)) +
                              " more parts of other kinds are not drawn");
}

}  // namespace
