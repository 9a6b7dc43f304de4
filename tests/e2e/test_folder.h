// test_folder.h — temporary folders and small files for the harness.
#pragma once

#include <filesystem>
#include <string>

namespace e2e {

// A fresh folder under the system's temporary folder; empty path when none could be made.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);
// The whole file as text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

}  // namespace e2e
