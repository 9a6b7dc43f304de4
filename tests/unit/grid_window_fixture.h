// grid_window_fixture.h — a launcher with a 960 × 540 window of 140-pixel cells whose waits
// answer the window as the program's do, for the tests of pages and pictures waited for.
#pragma once

#include "launcher_fixture.h"

class GridWindowTest : public LauncherTest {
 protected:
  void SetUp() override;
  // Lets every held read go, ends the workers and waits for what was given up to end.
  void TearDown() override;
  // Puts the pointer on entry k's cell of the grid drawn; false when it shows no such cell.
  bool PointAtCell(int k);
};
