#pragma once
// A graph core drawing into an offscreen OpenGL context, set up as a new
// graph window sets up its own: preset camera, lighting, GL capabilities.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace mirvex::test {

inline bool StartOffscreenCore(mirvex::OffscreenGlContext& context, CGraphDrawCore& core, int width, int height) {
  if (!context.Create(width, height) || !context.MakeCurrent()) return false;
  core.Render.Context = &context;
  core.View.SetPresetView(0);
  core.InitLighting();
  core.CheckGlVersion();
  return true;
}

// A test whose offscreen graph core holds one table, loaded as the open
// command loads it, in a window of the context's size.
class OffscreenTableTest : public ::testing::Test {
 protected:
  // Writes `rows` as `name` and loads it; fails the test when it cannot.
  void StartWithTable(int width, int height, const std::string& name, const std::string& rows) {
    ASSERT_TRUE(StartOffscreenCore(context, core, width, height));
    const std::string path = dir.File(name);
    WriteBytes(path, rows);
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
    core.View.SetWindowSize(width, height, false);
  }
  void TearDown() override { core.ReleaseAll(); }

  mirvex::OffscreenGlContext context;
  TempDir dir;
  CGraphDrawCore core;
  std::vector<std::string> messages;
};

}  // namespace mirvex::test
