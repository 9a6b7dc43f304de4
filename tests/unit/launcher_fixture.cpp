#include "launcher_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>

#include "browse/entry_table.h"
#include "browse/list_view.h"
#include "display/screen_planes.h"
#include "display/text.h"
#include "display/window_answer.h"
#include "launcher/main_loop.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_grid.h"
#include "state/launcher_state.h"
#include "world/derived_tables.h"
#include "world/world_state.h"

namespace {

// Every start-up builds the world; its trig tables never change once built and cost the most,
// so they outlive a test (BuildTrigTables keeps tables that exist). All else starts afresh.
void ResetWorldKeepingTrigTables() {
  AwaitTrigTables();  // a start-up may still be filling them
  std::unique_ptr<float[]> sines = std::move(worldState.sinTable);
  std::unique_ptr<float[]> cosines = std::move(worldState.cosTable);
  worldState = WorldState{};
  if (sines && cosines) {
    worldState.sinTable = std::move(sines);
    worldState.cosTable = std::move(cosines);
  }
}

// A new, empty folder of the test's own below the system's temporary folder (made by this
// call, never one that existed before).
std::filesystem::path MakeFreshFolder() {
  static std::mt19937_64 names{std::random_device{}()};
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "tundralux-%012llx",
                  static_cast<unsigned long long>(names() & 0xFFFFFFFFFFFFull));
    std::error_code error;
    if (std::filesystem::create_directory(temporary / name, error)) return temporary / name;
  }
  return {};
}

}  // namespace

void LauncherTest::SetUp() {
  scripted::Reset();
  ResetLauncherState();
  ReleaseScreenPlanes();
  screenPlanes = ScreenPlanes{};
  entryTable.count = 0;
  nameCutLength = 9;
  TextBuffer[0] = '\0';
  textureLoader.zoomStep = 0.0f;
  textureLoader.panGain = 0;
  textureLoader.overlayShown = 0;
  textureLoader.decodable = 0;
  textureLoader.width = textureLoader.height = 0;
  textureLoader.decodeCount = 0;
  textureLoader.SetColorKey(1, 0, 0, 0);
  textureLoader.ForgetDecodedFiles();
  ForgetShownPage();
  SetWindowAnswer(nullptr);
  ResetWorldKeepingTrigTables();
  previousDirectory_ = std::filesystem::current_path();
  folder_ = MakeFreshFolder();
  ASSERT_FALSE(folder_.empty());
  std::filesystem::current_path(folder_);
}

void LauncherTest::TearDown() {
  ResetWorldKeepingTrigTables();  // the world's tables are large: give them back at once
  std::filesystem::current_path(previousDirectory_);
  std::error_code ignored;
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(folder_, ignored);
}

void LauncherTest::PointAt(int x, int y) {
  const platform::ScreenRect window = platform::DisplayWindowRect();
  const int zoom = screenPlanes.zoom;
  // The centre of the logical pixel's block, so that single precision lands inside it.
  scripted::SetCursor(window.left + x * zoom + zoom / 2, window.bottom - y * zoom - zoom / 2);
}

void LauncherTest::PassHolding(std::initializer_list<int> keys) {
  scripted::HoldKeys(keys);
  RunPass();
  scripted::ReleaseAllKeys();
}

unsigned PixelAt(int x, int y) {
  const std::uint8_t* p =
      screenPlanes.drawPlane.get() + (static_cast<std::size_t>(y) * screenPlanes.width + x) * 4;
  return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
}

int PickAt(int x, int y) {
  return screenPlanes.pickPlane[static_cast<std::size_t>(y) * screenPlanes.width + x];
}

Planes PlanesNow() {
  const std::size_t count = std::size_t(screenPlanes.width) * screenPlanes.height;
  Planes planes;
  planes.pixels.assign(screenPlanes.drawPlane.get(), screenPlanes.drawPlane.get() + count * 4);
  planes.ids.assign(screenPlanes.pickPlane.get(), screenPlanes.pickPlane.get() + count);
  return planes;
}

std::string NativePath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = platform::PathSeparator();
  }
  return path;
}
