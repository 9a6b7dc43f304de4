/*
 * Makes temporary folders and reads whole files as text for the end-to-end harness.
 */
#include "test_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace e2e {

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in the buffer itself, so pattern then holds the new folder's
  // path.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace e2e
