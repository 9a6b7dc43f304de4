/*
 * Joins a folder and a name with the platform's separator, into a caller's buffer or into a new
 * string. Both call SeparatorNeeded, so the two results agree.
 */
#include "platform/path_join.h"

#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace {

bool SeparatorNeeded(std::string_view folder, SeparatorRule rule) {
  // An empty folder still gets a separator: "" and "a" give "/a" on Linux.
  return rule == SeparatorRule::always || folder.empty() || folder.back() != PathSeparator();
}

}  // namespace

bool JoinPath(std::span<char> out, std::string_view folder, std::string_view name,
              SeparatorRule rule) {
  if (out.empty()) return false;
  // Emptied first, so every false return leaves an empty string.
  out[0] = '\0';
  const std::size_t separator = SeparatorNeeded(folder, rule) ? 1 : 0;
  const std::size_t length = folder.size() + separator + name.size();
  // >= keeps a byte for the terminator: a buffer of 8 holds a path of at most 7 characters.
  if (length >= out.size()) return false;
  char* at = out.data();
  std::memcpy(at, folder.data(), folder.size());
  at += folder.size();
  if (separator != 0) *at++ = PathSeparator();
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = '\0';
  return true;
}

std::string JoinedPath(std::string_view folder, std::string_view name, SeparatorRule rule) {
  std::string path(folder);
  if (SeparatorNeeded(folder, rule)) path += PathSeparator();
  path += name;
  return path;
}

}  // namespace platform
