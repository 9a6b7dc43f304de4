// path_join.h — a folder and a name made one path, the one way the program joins them.
//
// The platform's separator stands between the two. notDoubled leaves it out where the folder
// already ends in one (the root, a browsed folder); always adds it whatever the folder ends
// with, for texts whose form is fixed (the player's file path). Into a buffer, the result and
// its terminator must fit in it whole: a path that does not fit is refused, never cut.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class SeparatorRule { notDoubled, always };

// Writes folder, separator and name into out; false, with out empty, when they do not fit.
bool JoinPath(std::span<char> out, std::string_view folder, std::string_view name,
              SeparatorRule rule = SeparatorRule::notDoubled);
// The same as a string, which always fits.
std::string JoinedPath(std::string_view folder, std::string_view name,
                       SeparatorRule rule = SeparatorRule::notDoubled);

}  // namespace platform
