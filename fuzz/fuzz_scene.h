// fuzz_scene.h — what the fuzz entries share: a scratch folder, the input written as a file,
// the working directory kept, and the one way to report a broken promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace fuzz {

// A folder of this process's own below the temporary folder, made on first use and removed
// at normal exit; sub is made inside it when given.
std::filesystem::path ScratchFolder(const char* sub = nullptr);

// Replaces the file at path with exactly these bytes.
void WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

// Puts the working directory back when the entry ends, whatever the reader did with it.
class KeptWorkingDirectory {
 public:
  KeptWorkingDirectory();
  ~KeptWorkingDirectory();
  KeptWorkingDirectory(const KeptWorkingDirectory&) = delete;
  KeptWorkingDirectory& operator=(const KeptWorkingDirectory&) = delete;

 private:
  std::filesystem::path kept_;
};

// A reader broke one of its promises: say which and abort, so the fuzzer keeps the input.
[[noreturn]] void Breach(const char* what);

// The logical screen the entries draw on: 320 × 240, the smallest the launcher uses.
void UseSmallScreen();

}  // namespace fuzz
