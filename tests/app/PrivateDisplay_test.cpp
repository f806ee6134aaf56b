// The test process's own display: it stays up for the program however many
// clients came and went before it, and takes no client without its key (a
// client left over from an ended test, whose display number the next test's
// server took again).
#include <cstdlib>

#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "ViewSession.h"

namespace {

TEST(PrivateDisplay, OutlivesEarlyClientsAndRefusesStrangers) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  // Clients that connect and leave before the program does (a poll for its
  // window, say).
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(mirvex::test::Xdo("getmouselocation")) << "client " << i;
  EXPECT_NE(std::system("XAUTHORITY=/dev/null xdotool getmouselocation >/dev/null 2>&1"), 0);
  mirvex::test::IniTestFolders folders;
  mirvex::test::RunningProgram program({});
  EXPECT_TRUE(program.Started());
}

}  // namespace
