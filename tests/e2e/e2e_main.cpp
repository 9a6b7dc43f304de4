// The end-to-end test binary: one Xvfb for all its tests.
#include <gtest/gtest.h>

#include <cstdio>

#include "launcher_window.h"
#include "xvfb_server.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const e2e::XvfbServer server((e2e::ArtifactFolder() / "xvfb.log").string());
  e2e::serverDisplay = server.DisplayName();
  if (e2e::serverDisplay.empty()) {
    std::fprintf(stderr, "e2e: Xvfb could not be started\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
