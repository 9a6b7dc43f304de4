#include "browse/folder_path.h"

#include <cstring>

#include "platform/platform.h"

bool EnterFolderPath(char* path, std::size_t capacity, const char* name) {
  const char separator = platform::PathSeparator();
  std::size_t length = std::strlen(path);
  if (length > 0 && path[length - 1] == separator) length -= 1;
  const std::size_t nameLength = std::strlen(name);
  // The joined path: length + separator + name + separator + terminator.
  if (capacity < length + nameLength + 3) return false;
  path[length] = separator;
  std::memcpy(path + length + 1, name, nameLength);
  path[length + 1 + nameLength] = separator;
  path[length + 2 + nameLength] = '\0';
  return true;
}

void LeaveFolderPath(char* path) {
  const char separator = platform::PathSeparator();
  const std::size_t root = platform::PathRootLength();
  std::size_t length = std::strlen(path);
  // Leaving the root (or something no longer than it) stays where it is.
  if (length <= root) return;
  // Drop the last character (the trailing separator, or the start-up form's last letter),
  // then everything back to the previous separator that stands after the root.
  std::size_t end = length - 1;
  path[end] = '\0';
  while (end >= root && end > 0 && path[end] != separator) {
    path[end] = '\0';
    end -= 1;
  }
}
