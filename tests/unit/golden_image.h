// golden_image.h — compares a presented frame with a small reference image in tests/golden.
//
// Frames are kept as binary PPM files at their logical size, top row first as image viewers
// expect. On a mismatch the actual frame and a diff image (differing pixels in red over a
// dimmed copy of the reference) are written to TUNDRALUX_ARTIFACT_DIR, and the failure
// message lists the first differing pixels. TUNDRALUX_UPDATE_GOLDEN=<name> rewrites the
// reference of that one name (a golden case's name) instead of comparing with it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/scripted/scripted.h"

testing::AssertionResult MatchesGolden(const std::string& name, const scripted::Frame& frame);
