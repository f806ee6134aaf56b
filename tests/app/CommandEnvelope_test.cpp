// The envelope of the graph commands as the X server shows it: during a long
// read the window keeps the picture it had and the pointer is the wait
// cursor, both read from outside the program (x_window_probe.py, import).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <wx/statusbr.h>

#include <gtest/gtest.h>

#include "app/CommandEnvelope.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "platform/BusyPulse.h"
#include "platform/ImageCodec.h"
#include "PickedSaveType.h"
#include "ProgramHarness.h"
#include "ScreenPixels.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RunningProgram;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;
using mirvex::test::Xdo;

// The probe's first output line; empty when it failed.
std::string Probe(const std::string& args) {
  const std::string command = "/usr/bin/python3 " MIRVEX_SOURCE_TESTS "/app/x_window_probe.py " + args;
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, pipe)) out = line;
    ::pclose(pipe);
  }
  return out;
}

// The view's place on the screen once the window has settled, and its
// centre and whole rectangle as the probe takes them.
struct ViewOnScreen {
  wxRect Rect;
  std::string Centre;
  std::string Cover;
};
ViewOnScreen PlaceOf(CMirvexPlusDrawView& view) {
  if (!MIRVEX_WAITED(RunningProgram::HandleAll())) return {};
  const wxRect rect(view.GetScreenPosition(), view.GetClientSize());
  return {rect, std::to_string(rect.x + rect.width / 2) + " " + std::to_string(rect.y + rect.height / 2),
          std::to_string(rect.x) + " " + std::to_string(rect.y) + " " + std::to_string(rect.width) + " " +
              std::to_string(rect.height)};
}

// The screen's pixels in `rect`.
std::vector<uint8_t> Screen(const TempDir& dir, const wxRect& rect) {
  return mirvex::test::ScreenPixels(dir.File("screen.png"), rect);
}

// Share of the pixels that differ by more than a few levels.
double Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); i += 3)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(a[i + c] - b[i + c]) > 8) {
        ++differ;
        break;
      }
  return static_cast<double>(differ) / static_cast<double>(a.size() / 3);
}

TEST(CommandEnvelope, ALongReadKeepsThePictureAndShowsTheWaitCursor) {
  TempDir dir;
  // Enough lines for the reader to give signs of life.
  std::string points;
  for (int i = 0; i < 40000; ++i)
    points += std::to_string(i % 200) + " " + std::to_string(i / 200) + " " + std::to_string((i * 7) % 13) + "\n";
  mirvex::test::WriteBytes(dir.File("cloud.xyz"), points);
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  CMirvexPlusDrawView& view = s.View();
  const ViewOnScreen place = PlaceOf(view);
  const wxRect& rect = place.Rect;
  const std::string& centre = place.Centre;
  const std::string& cover = place.Cover;
  const std::string idleCursor = Probe("cursor " + centre);
  ASSERT_FALSE(idleCursor.empty());
  const std::vector<uint8_t> before = Screen(dir, rect);
  ASSERT_FALSE(before.empty());

  // Without a read there is no sign of life: the covered window stays as
  // the cover left it (the test sees the fault it guards against).
  std::vector<uint8_t> unserved;
  CommandEnvelope::Run(view, kCommandStopAnimation, [&](CGraphDrawCore&, std::vector<std::string>&) {
    Probe("cover " + cover);
    wxMilliSleep(300);
    unserved = Screen(dir, rect);
    return true;
  });
  ASSERT_TRUE(RunningProgram::HandleAll());
  // The graph covers a few per cent of the view, on a white background.
  EXPECT_GT(Differing(before, unserved), 0.03);
  EXPECT_LT(Differing(before, Screen(dir, rect)), 0.002);  // painted again after the command

  std::string busyCursor;
  std::vector<uint8_t> during;
  const bool ok = CommandEnvelope::Run(view, kCommandLoad, [&](CGraphDrawCore&, std::vector<std::string>&) {
    busyCursor = Probe("cursor " + centre);
    Probe("cover " + cover);
    const bool read = view.ReadDataFile(dir.File("cloud.xyz"), false);
    during = Screen(dir, rect);
    return read;
  });
  EXPECT_TRUE(ok);
  EXPECT_NE(busyCursor, idleCursor);
  EXPECT_LT(Differing(before, during), 0.002);
  EXPECT_EQ(Probe("cursor " + centre), idleCursor);
  EXPECT_EQ(s.Doc().GetCore().GetDataCount(), 2);
  EXPECT_TRUE(boxes.Texts.empty());
}

// Binary readers give the same signs of life as the line readers: the
// covered window has its picture again before the read ends.
TEST(CommandEnvelope, BinaryReadsKeepThePicture) {
  TempDir dir;
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  CMirvexPlusDrawView& view = s.View();
  const ViewOnScreen place = PlaceOf(view);
  const wxRect& rect = place.Rect;
  const std::string& cover = place.Cover;
  for (const char* file : {"stl/cube_binary.stl", "las/v11_f1.las"}) {
    const std::vector<uint8_t> before = Screen(dir, rect);
    ASSERT_FALSE(before.empty());
    std::vector<uint8_t> during;
    const bool ok = CommandEnvelope::Run(view, kCommandStopAnimation, [&](CGraphDrawCore&, std::vector<std::string>&) {
      Probe("cover " + cover);
      const bool read = view.ReadDataFile(DataPath(file), false);
      during = Screen(dir, rect);
      return read;
    });
    EXPECT_TRUE(ok) << file;
    EXPECT_LT(Differing(before, during), 0.002) << file;
    ASSERT_TRUE(RunningProgram::HandleAll());
  }
  EXPECT_TRUE(boxes.Texts.empty());
}

// A close request of the window manager that arrives during a long read's
// repaints waits for the read: the graph under it stays, and the window
// closes once the command is over.
TEST(CommandEnvelope, ACloseDuringALongReadWaitsForTheRead) {
  TempDir dir;
  std::string points;
  for (int i = 0; i < 40000; ++i) points += std::to_string(i % 200) + " " + std::to_string(i / 200) + " 1\n";
  mirvex::test::WriteBytes(dir.File("cloud.xyz"), points);
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  const std::string frame = mirvex::test::MainWindowId();
  ASSERT_FALSE(frame.empty());
  CMirvexPlusDrawView& view = s.View();
  size_t documentsAfterRead = 0;
  const bool ok = CommandEnvelope::Run(view, kCommandLoad, [&](CGraphDrawCore& core, std::vector<std::string>&) {
    Probe("close " + frame);
    const bool read = view.ReadDataFile(dir.File("cloud.xyz"), false);
    documentsAfterRead = RunningProgram::Documents().size();
    return read && core.GetDataCount() == 2;
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(documentsAfterRead, 1u);
  EXPECT_TRUE(boxes.Texts.empty());
  // The close comes after the command.
  EXPECT_TRUE(s.Program().PumpUntil([] { return RunningProgram::Documents().empty(); }));
}

// Commands inside commands: one box at the end with every reason; the
// watch timer runs again after the outermost.
TEST(CommandEnvelope, NestedCommandsShowOneBox) {
  ViewSession s(DataPath("csv/ft1_header.csv"), [] { CIniFile().WriteBool("System", "ReReadFileUpdateFlg", true); });
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  CMirvexPlusDrawView& view = s.View();
  const bool ok = CommandEnvelope::Run(
      view, kCommandRefreshTree,
      [&](CGraphDrawCore&, std::vector<std::string>& messages) {
        messages.push_back("first reason");
        CommandEnvelope::Run(view, kCommandRebuild, [](CGraphDrawCore&, std::vector<std::string>& inner) {
          inner.push_back("second reason");
          return false;
        }, "never shown: the inner command said why");
        view.ShowMessages({"third reason"});
        view.RebuildGraph();
        EXPECT_TRUE(boxes.Texts.empty());
        return false;
      },
      "Failure Text");
  EXPECT_FALSE(ok);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], "first reason\nsecond reason\nthird reason");
  EXPECT_EQ(view.GetTimerKind(), 2);
  // A failure that said nothing gives the command's own text.
  boxes.Texts.clear();
  EXPECT_FALSE(CommandEnvelope::Run(view, 0, [](CGraphDrawCore&, std::vector<std::string>&) { return false; },
                                    "Failure Text"));
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Failure Text"});
}

// An action that throws (an allocation that failed deep in a nested
// command) leaves no command running: the watch timer runs again, the view
// paints its live picture, a close asked for meanwhile still closes, and
// the next command shows its own box.
TEST(CommandEnvelope, AThrowingActionLeavesNoCommandRunning) {
  ViewSession s(DataPath("csv/ft1_header.csv"), [] { CIniFile().WriteBool("System", "ReReadFileUpdateFlg", true); });
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  CMirvexPlusDrawView& view = s.View();
  ASSERT_EQ(view.GetTimerKind(), 2);
  for (const unsigned steps : {0u, unsigned(kCommandLoad), unsigned(kCommandAsksUser)}) {
    EXPECT_THROW(CommandEnvelope::Run(view, steps,
                                      [&](CGraphDrawCore&, std::vector<std::string>& messages) {
                                        messages.push_back("never shown");
                                        CommandEnvelope::Run(view, kCommandRebuild,
                                                             [](CGraphDrawCore&, std::vector<std::string>&) -> CommandResult {
                                                               throw std::bad_alloc();
                                                             });
                                        return true;
                                      }),
                 std::bad_alloc)
        << steps;
    EXPECT_FALSE(CommandEnvelope::Running()) << steps;
    EXPECT_EQ(CommandEnvelope::RunningView(), nullptr) << steps;
    EXPECT_EQ(view.GetTimerKind(), 2) << steps;
    const int64_t draws = view.DrawCount();
    view.Refresh(false);
    EXPECT_TRUE(s.Program().PumpUntil([&] { return view.DrawCount() > draws; })) << steps;
  }
  EXPECT_FALSE(CommandEnvelope::Run(view, 0, [](CGraphDrawCore&, std::vector<std::string>& messages) {
    messages.push_back("the next command's reason");
    return false;
  }));
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"the next command's reason"});
  // The window manager's close during a long read that then throws.
  const std::string frame = mirvex::test::MainWindowId();
  ASSERT_FALSE(frame.empty());
  EXPECT_THROW(CommandEnvelope::Run(view, kCommandLoad,
                                    [&](CGraphDrawCore&, std::vector<std::string>&) -> CommandResult {
                                      Probe("close " + frame);
                                      for (int i = 0; i < 20; ++i) {
                                        mirvex::BusyPulse(mirvex::kBusyPulseBlock);
                                        wxMilliSleep(20);
                                      }
                                      EXPECT_EQ(RunningProgram::Documents().size(), 1u);
                                      throw std::bad_alloc();
                                    }),
               std::bad_alloc);
  EXPECT_TRUE(s.Program().PumpUntil([] { return RunningProgram::Documents().empty(); }));
}

// A resize while a command runs (the frame sized by the window manager
// during a long read) leaves the camera the command uses as it was; the
// view's new size reaches the camera once the command is over.
TEST(CommandEnvelope, AResizeDuringACommandWaitsForIt) {
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  CMirvexPlusDrawView& view = s.View();
  const std::string frame = mirvex::test::MainWindowId();
  ASSERT_FALSE(frame.empty());
  const wxSize before = view.GetClientSize();
  const ViewTransform camera = s.Camera();
  ASSERT_EQ(camera.WindowWidth, before.GetWidth());
  wxSize during;
  ViewTransform cameraDuring;
  const wxSize frameSize = view.GetDocument()->MainFrame()->GetSize();
  EXPECT_TRUE(CommandEnvelope::Run(view, kCommandLoad, [&](CGraphDrawCore& core, std::vector<std::string>&) {
    Xdo("windowsize " + frame + " " + std::to_string(frameSize.GetWidth() - 120) + " " +
        std::to_string(frameSize.GetHeight() - 90));
    // The read's signs of life let the new size through.
    const auto end = std::chrono::steady_clock::now() + mirvex::test::kStateWait;
    while (view.GetClientSize() == before && std::chrono::steady_clock::now() < end) {
      mirvex::BusyPulse(mirvex::kBusyPulseBlock);
      wxMilliSleep(20);
    }
    during = view.GetClientSize();
    cameraDuring = core.View;
    return true;
  }));
  ASSERT_NE(during, before);
  EXPECT_EQ(cameraDuring.WindowWidth, camera.WindowWidth);
  EXPECT_EQ(cameraDuring.WindowHeight, camera.WindowHeight);
  EXPECT_EQ(cameraDuring.Scale, camera.Scale);
  EXPECT_EQ(s.Camera().WindowWidth, view.GetClientSize().GetWidth());
  EXPECT_EQ(s.Camera().WindowHeight, view.GetClientSize().GetHeight());
  EXPECT_TRUE(boxes.Texts.empty());
}

// Rebuild Graph: the first picture of the new lists is drawn under the wait
// cursor too (a large cloud takes seconds), and the arrow comes back.
TEST(CommandEnvelope, TheFirstPictureAfterARebuildShowsTheWaitCursor) {
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  CMirvexPlusDrawView& view = s.View();
  const std::string centre = PlaceOf(view).Centre;
  const std::string idleCursor = Probe("cursor " + centre);
  ASSERT_FALSE(idleCursor.empty());
  // The paint leaves the status bar alone: its immediate repaint within the
  // view's paint crashed the toolkit's drawing.
  wxStatusBar* statusBar = view.GetDocument()->MainFrame()->GetStatusBar();
  ASSERT_TRUE(statusBar);
  const std::string idleStatus = statusBar->GetStatusText(0).utf8_string();
  std::vector<std::string> seen;
  std::vector<std::string> statuses;
  view.DuringFirstPicture = [&] {
    seen.push_back(Probe("cursor " + centre));
    statuses.push_back(statusBar->GetStatusText(0).utf8_string());
  };
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_GRAPH_REBUILD));
  EXPECT_TRUE(s.Program().PumpUntil([&] { return !seen.empty(); }));
  view.DuringFirstPicture = nullptr;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0], idleCursor);
  EXPECT_EQ(statuses[0], idleStatus);
  EXPECT_EQ(Probe("cursor " + centre), idleCursor);
  EXPECT_TRUE(boxes.Texts.empty());
}

// The steps an action returns follow it as the command's own do (a rebuild
// here: its first picture comes), and a command that asks in dialogs runs
// without the wait cursor over them.
TEST(CommandEnvelope, AnActionsStepsFollowAndDialogsKeepTheArrow) {
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  MessageBoxRecorder boxes;
  CMirvexPlusDrawView& view = s.View();
  const std::string centre = PlaceOf(view).Centre;
  const std::string idleCursor = Probe("cursor " + centre);
  ASSERT_FALSE(idleCursor.empty());
  int firstPictures = 0;
  view.DuringFirstPicture = [&] { ++firstPictures; };
  std::string asking;
  EXPECT_TRUE(CommandEnvelope::Run(view, kCommandAsksUser, [&](CGraphDrawCore&, std::vector<std::string>&) {
    asking = Probe("cursor " + centre);
    return CommandResult(true, kCommandRebuild);
  }));
  EXPECT_TRUE(s.Program().PumpUntil([&] { return firstPictures > 0; }));
  view.DuringFirstPicture = nullptr;
  EXPECT_EQ(asking, idleCursor);
  EXPECT_TRUE(boxes.Texts.empty());
}

}  // namespace

namespace {

// File > Save of a large cloud as a text document, through GTK's chooser:
// once the writing has started (its file is in the folder), the chooser is
// gone from the window, the pointer is the wait cursor, and the window
// covered meanwhile has its picture again before the save ends; the
// document is written whole.
TEST(CommandEnvelope, ALongSaveClearsItsDialogAndKeepsTheWindowDrawn) {
  TempDir dir;
  // Enough points that writing their text takes seconds.
  std::string points;
  for (int i = 0; i < 3000000; ++i)
    points += std::to_string(i % 2000) + " " + std::to_string(i / 2000) + " " + std::to_string((i * 7) % 13) + "\n";
  const std::string cloud = dir.File("cloud.xyz");
  mirvex::test::WriteBytes(cloud, points);
  points.clear();
  ViewSession s(cloud);
  ASSERT_TRUE(s.Ready());
  CMirvexPlusDrawView& view = s.View();
  const ViewOnScreen place = PlaceOf(view);
  const std::string idleCursor = Probe("cursor " + place.Centre);
  ASSERT_FALSE(idleCursor.empty());
  const std::vector<uint8_t> before = Screen(dir, place.Rect);
  ASSERT_FALSE(before.empty());
  // Watched from outside the program's thread, which is busy saving.
  std::atomic<bool> writing{false}, done{false};
  std::string busyCursor;
  std::vector<uint8_t> atStart, afterCover;
  bool clearedWhileWriting = false, redrawnWhileWriting = false;
  std::thread watch([&] {
    TempDir shots;
    // A picture of the view that equals the one before the save, taken
    // while the save still runs (false when it ended first).
    auto shownAgain = [&](std::vector<uint8_t>& shot) {
      const auto limit = std::chrono::steady_clock::now() + mirvex::test::kStateWait;
      while (!done && std::chrono::steady_clock::now() < limit) {
        shot = Screen(shots, place.Rect);
        if (!shot.empty() && Differing(before, shot) < 0.002) return !done;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return false;
    };
    while (!done) {
      size_t entries = 0;
      for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(cloud).parent_path()))
        entries += entry.path().filename() != "cloud.xyz" && entry.path().filename() != "screen.png";
      if (entries == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      writing = true;
      busyCursor = Probe("cursor " + place.Centre);
      clearedWhileWriting = shownAgain(atStart);
      Probe("cover " + place.Cover);
      redrawnWhileWriting = shownAgain(afterCover);
      return;
    }
  });
  mirvex::test::PickedSaveType chooser(1);
  RunningProgram::SendMenuCommand(ID_FILE_SAVE_JP);
  done = true;
  watch.join();
  EXPECT_EQ(chooser.NameAfterPick, "cloud.Mirvex");
  EXPECT_TRUE(chooser.Boxes.empty());
  ASSERT_TRUE(writing);
  EXPECT_NE(busyCursor, idleCursor);
  // The chooser gone from the window, and the covered window drawn again,
  // both seen while the save still wrote.
  EXPECT_TRUE(clearedWhileWriting) << "differing: " << Differing(before, atStart);
  EXPECT_TRUE(redrawnWhileWriting) << "differing: " << Differing(before, afterCover);
  const std::string written = mirvex::test::ReadBytes(dir.File("cloud.Mirvex"));
  EXPECT_GT(written.size(), 3000000u * 6);
  EXPECT_NE(written.find("1499"), std::string::npos);
}

}  // namespace
