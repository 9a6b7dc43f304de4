/*
 * Prepares a 960 × 540 window at zoom 1 with 140-pixel thumbnail cells and a picture buffer, and
 * its waits answer window messages. Teardown releases the scripted backend's held file reads and
 * metadata calls, stops thumbnail work and then waits for abandoned tasks. PointAtCell finds a
 * cell by scanning the pick plane for its id.
 */
#include "grid_window_fixture.h"

#include <chrono>
#include <thread>

#include "display/answered_task.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "display/window_answer.h"
#include "launcher/main_loop.h"
#include "picture_files.h"
#include "pictures/thumbnail_cells.h"
#include "pictures/thumbnail_grid.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

void GridWindowTest::SetUp() {
  LauncherTest::SetUp();
  GivePictureBuffer();
  ResizeScreenPlanes(960, 540);
  screenPlanes.zoom = 1;
  launcherState.thumbnailCellWidth = launcherState.thumbnailCellHeight = 140;
  platform::OpenDisplayWindow("GAME", 960, 540, 16, false);
  SetWindowAnswer(AnswerWhileWaiting);
}

void GridWindowTest::TearDown() {
  scripted::OnMessagePoll(nullptr);
  scripted::ReleaseFileReads();
  scripted::ReleaseMetadataCalls();
  ForgetShownPage();
  StopThumbnailWork();
  ThumbnailWorkers().ClearCache();
  // A decode given up on ends once its read is let go.
  for (int i = 0; i < 500 && TasksLeftBehind() > 0; ++i) {
    // The wait is capped at 500 × 10 ms, which is five seconds, and the base teardown runs either
    // way.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  LauncherTest::TearDown();
}

bool GridWindowTest::PointAtCell(int k) {
  for (int y = 0; y < screenPlanes.height; ++y) {
    for (int x = 0; x < screenPlanes.width; ++x) {
      // The scan goes bottom row first, left to right, so the pointer lands on the first pixel
      // found with the cell's id.
      if (PickAt(x, y) != kThumbnailIdBase + k) continue;
      PointAt(x, y);
      return true;
    }
  }
  return false;
}
