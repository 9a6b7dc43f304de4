// launcher_fixture.h — a fresh launcher for every test.
//
// Resets every process-wide record and the scripted backend, and runs the test inside a
// temporary folder of its own (the start directory), which it removes afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "display/screen_planes.h"
#include "platform/scripted/scripted.h"

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts the pointer on logical pixel (x, y) of the open window.
  void PointAt(int x, int y);
  // Runs one pass with exactly these keys held, then releases them.
  void PassHolding(std::initializer_list<int> keys);

  std::filesystem::path folder_;

 private:
  std::filesystem::path previousDirectory_;
};

// Colour of logical pixel (x, y) of the draw plane as 0xRRGGBB.
unsigned PixelAt(int x, int y);
// The id of logical pixel (x, y) of the pick plane.
int PickAt(int x, int y);
// The draw plane's pixels and the pick plane's ids, to compare one drawing with another.
struct Planes {
  std::vector<std::uint8_t> pixels;
  std::vector<ElementId> ids;
  bool operator==(const Planes&) const = default;
};
Planes PlanesNow();
// A path written with '/' in the platform's own separator.
std::string NativePath(std::string path);
