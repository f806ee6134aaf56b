// Animation steps over a small graph: the four modes, pass ends, the timer's
// interval; image sequences and videos rendered offscreen and read back by
// PIL and ffprobe.
#include "core/AnimationController.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace {

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// Data sets A.. in the given groups; draw flags as `shown` ('1' shown).
class AnimationTest : public ::testing::Test {
 protected:
  void Setup(const std::vector<int>& groupOf, int groupCount, const std::string& shown) {
    for (size_t i = 0; i < groupOf.size(); ++i) {
      ASSERT_TRUE(core.AddData());
      CShapeData& d = core.GetDataAt(static_cast<int>(i))->Data;
      d.SetName(std::string(1, static_cast<char>('A' + i)));
      d.GroupIndex = groupOf[i];
    }
    for (int g = 0; g < groupCount; ++g) core.Groups.AppendGroup(true, "g" + std::to_string(g));
    core.RebuildGroupMembers();
    for (size_t i = 0; i < shown.size(); ++i) core.GetDataAt(static_cast<int>(i))->Data.SetDrawFlg(shown[i] == '1');
  }
  // The shown data sets' names.
  std::string Shown() const {
    std::string s;
    for (int i = 0; i < core.GetDataCount(); ++i)
      if (core.GetDataAt(i)->Data.GetDrawFlg()) s += core.GetDataAt(i)->Data.GetName();
    return s;
  }
  std::string ShownGroups() const {
    std::string s;
    for (int g = 0; g < core.Groups.GetCount(); ++g)
      if (core.Groups.Entries[static_cast<size_t>(g)].DrawFlg) s += std::to_string(g);
    return s;
  }

  CGraphDrawCore core;
  AnimationController animation;
};

TEST_F(AnimationTest, AllDataStepsWrapAndGoBack) {
  Setup({0, 0, 0}, 1, "010");
  animation.Mode = 0;
  const char* forward[] = {"C", "A", "B", "C"};
  for (const char* expected : forward) {
    animation.StepForward(core);
    EXPECT_EQ(Shown(), expected);
  }
  EXPECT_EQ(core.AnimationFrame, 2);
  EXPECT_TRUE(core.MemoRebuildFlg);
  animation.StepForward(core);  // C -> A
  animation.StepBack(core);
  EXPECT_EQ(Shown(), "C");
  // Nothing shown: the next step of either way shows position 0.
  core.SetAllDataDrawFlg(false);
  animation.StepBack(core);
  EXPECT_EQ(Shown(), "A");
}

TEST_F(AnimationTest, GroupsAndGroupMembers) {
  // Mode 1 with no group shown: Next shows group 0.
  Setup({0, 1, 1, 2}, 3, "1111");
  core.Groups.SetAllDrawFlg(false);
  animation.Mode = 1;
  animation.StepForward(core);
  EXPECT_EQ(ShownGroups(), "0");
  animation.StepForward(core);
  EXPECT_EQ(ShownGroups(), "1");
  animation.StepBack(core);
  animation.StepBack(core);
  EXPECT_EQ(ShownGroups(), "2");

  // Mode 2: members of the current group only; the others keep their flags.
  animation.Mode = 2;
  core.Groups.ActiveIndex = 1;
  core.SetAllDataDrawFlg(true);
  animation.StepForward(core);  // B shown first: C next
  EXPECT_EQ(Shown(), "ACD");
  animation.StepForward(core);
  EXPECT_EQ(Shown(), "ABD");
  EXPECT_TRUE(core.Groups.Entries[1].DrawFlg);
}

TEST_F(AnimationTest, EmptyCurrentGroupOnlyShowsTheGroup) {
  Setup({0, 0}, 2, "11");
  core.Groups.Entries[1].DrawFlg = false;
  core.Groups.ActiveIndex = 1;
  core.AnimationFrame = 7;
  for (int mode : {2, 3}) {
    animation.Mode = mode;
    animation.StepForward(core);
    EXPECT_EQ(Shown(), "AB");
    EXPECT_TRUE(core.Groups.Entries[1].DrawFlg);
    EXPECT_EQ(core.AnimationFrame, 7);
  }
  core.Groups.ActiveIndex = 9;  // no current group: nothing changes
  animation.StepForward(core);
  EXPECT_EQ(Shown(), "AB");
}

TEST_F(AnimationTest, DataByPositionShowsOnePositionInEveryGroup) {
  // Current group 0 with A, B, C; group 1 with D, E; group 2 empty.
  Setup({0, 0, 0, 1, 1}, 3, "01001");
  animation.Mode = 3;
  animation.StepForward(core);  // from position 1
  EXPECT_EQ(Shown(), "C");
  animation.StepForward(core);
  EXPECT_EQ(Shown(), "AD");
  animation.StepForward(core);
  EXPECT_EQ(Shown(), "BE");
}

TEST_F(AnimationTest, PassEndStopsASequenceAndTheTimerWaitsItsInterval) {
  Setup({0, 0, 0, 0}, 1, "1111");
  animation.Mode = 0;
  animation.Interval = 2;
  animation.PrepareFirstFrame(core);
  EXPECT_EQ(Shown(), "");
  animation.Play();
  // A step on every third tick.
  std::string steps;
  for (int t = 0; t < 9; ++t) {
    animation.TimerTick(core);
    steps += Shown().empty() ? "-" : Shown();
  }
  EXPECT_EQ(steps, "--AAABBBC");
  // The step that wraps during a sequence shows A but ends the sequence.
  animation.ImageSequenceFlg = true;
  animation.StepForward(core);
  EXPECT_EQ(Shown(), "D");
  EXPECT_TRUE(animation.Playing);
  animation.StepForward(core);
  EXPECT_EQ(Shown(), "A");
  EXPECT_FALSE(animation.Playing);
  EXPECT_FALSE(animation.ImageSequenceFlg);
  // Stop ends a sequence; the mode's other value changes no flag.
  animation.Play();
  animation.ImageSequenceFlg = true;
  animation.Stop();
  EXPECT_FALSE(animation.Playing || animation.ImageSequenceFlg);
  animation.Mode = 9;
  animation.StepForward(core);
  EXPECT_EQ(Shown(), "A");
  EXPECT_EQ(core.AnimationFrame, 0);
}

TEST(AviRecorder, RateTable) {
  const int rates[][2] = {{-3, 10}, {0, 10}, {1, 10}, {2, 8}, {3, 6}, {4, 4}, {5, 2}, {6, 1}, {7, 1}, {1000, 1}};
  for (const auto& r : rates) EXPECT_EQ(AviRecorder::RateForInterval(r[0]), r[1]) << r[0];
}

// The probe records as the program's commands do; PIL and ffprobe read the
// results.
class AnimationFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 3; ++i) {
      std::ostringstream csv;
      csv << "0,0,0\n10,0," << i << "\n0,10," << 2 * i << "\n10,10," << 3 * i << "\n";
      files += " '" + dir.File("d" + std::to_string(i) + ".csv") + "'";
      WriteBytes(dir.File("d" + std::to_string(i) + ".csv"), csv.str());
    }
  }
  std::string Run(const std::string& args, int& status) {
    const std::string out = dir.File("out.txt");
    status = std::system(("'" MIRVEX_PROBE "' " + args + files + " > '" + out + "' 2>&1").c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  TempDir dir;
  std::string files;
};

TEST_F(AnimationFiles, ImageSequenceOfThreeDataSets) {
  const std::string folder = dir.File("seq");
  ASSERT_EQ(std::system(("mkdir '" + folder + "'").c_str()), 0);
  int status = 0;
  const std::string out = Run("--animation 0 0 --render 96x64 '" + dir.File("first.png") + "' --image-sequence '" +
                                  folder + "'",
                              status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("frames: 3\n"), std::string::npos) << out;
  // Three pictures of the window's size, each different from the one before.
  const std::string script =
      "import sys\nfrom PIL import Image, ImageChops\n"
      "names = ['" + folder + "/image0000%d.png' % i for i in (1, 2, 3)]\n"
      "imgs = [Image.open(n).convert('RGB') for n in names]\n"
      "assert all(i.size == (96, 64) for i in imgs), [i.size for i in imgs]\n"
      "assert all(ImageChops.difference(a, b).getbbox() for a, b in zip(imgs, imgs[1:]))\n"
      "import os\nassert not os.path.exists('" + folder + "/image00004.png')\nprint('ok')\n";
  WriteBytes(dir.File("check.py"), script);
  EXPECT_EQ(std::system(("/usr/bin/python3 '" + dir.File("check.py") + "'").c_str()), 0);
}

TEST_F(AnimationFiles, VideoHoldsOneFramePerPositionAtTheIntervalsRate) {
  const std::string video = dir.File("v.avi");
  int status = 0;
  const std::string out =
      Run("--animation 0 5 --render 96x64 '" + dir.File("first.png") + "' --video '" + video + "'", status);
  ASSERT_EQ(status, 0) << out;
  const std::string info = dir.File("info.txt");
  ASSERT_EQ(std::system(("ffprobe -v error -count_frames -show_entries "
                         "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames,nb_frames "
                         "-of default=nw=1 '" + video + "' > '" + info + "'").c_str()),
            0);
  std::ifstream in(info);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* line : {"codec_name=rawvideo", "pix_fmt=bgr24", "width=96", "height=64", "r_frame_rate=2/1",
                           "nb_frames=3", "nb_read_frames=3"})
    EXPECT_NE(text.str().find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text.str();
}

TEST_F(AnimationFiles, FailuresSayWhyAndLeaveNoFile) {
  int status = 0;
  // A folder that does not exist: no file, the reason.
  std::string out = Run("--render 96x64 '" + dir.File("first.png") + "' --video '" + dir.File("none/v.avi") + "'",
                        status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("Save Animation Error: "), std::string::npos) << out;
  EXPECT_NE(std::system(("test -e '" + dir.File("none/v.avi") + "'").c_str()), 0);
  // An image folder that does not exist: the first picture fails.
  out = Run("--animation 2 0 --render 96x64 '" + dir.File("first.png") + "' --image-sequence '" + dir.File("nowhere") +
                "'",
            status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("Save Error"), std::string::npos) << out;
}

}  // namespace
