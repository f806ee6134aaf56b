#include "app/MirvexPlusDrawView.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ImageCodec.h"
#include "TestSupport.h"

namespace {

// The program as the user starts it on the example surface: the window's
// back buffer is saved once the surface is drawn, and the program closes
// with a clean exit (a leak report would change the exit status).
TEST(MirvexPlusDrawView, ProgramStartedOnTheExampleShowsTheSurface) {
  mirvex::test::TempDir dir;
  const std::string png = dir.File("window.png");
  const std::string example = std::string(MIRVEX_TEST_DATA_DIR) + "/../../examples/surface.csv";
  const std::string command = "XDG_CONFIG_HOME='" + dir.Path() + "' MIRVEX_CAPTURE_PNG='" + png + "' timeout 60 '" +
                              MIRVEX_PROGRAM + "' '" + example + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<uint8_t> rgba;
  int32_t w = 0;
  int32_t h = 0;
  ASSERT_TRUE(mirvex::DecodeImageFile(png, rgba, w, h));
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  // The background is white; the surface covers the middle of the window.
  int coloured = 0;
  for (int y = h / 2 - 10; y <= h / 2 + 10; ++y)
    for (int x = w / 2 - 10; x <= w / 2 + 10; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++coloured;
    }
  EXPECT_GT(coloured, 400);
}

}  // namespace
