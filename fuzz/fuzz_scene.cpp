// fuzz_scene.cpp — scratch folder, input files and the kept working directory.
#include "fuzz_scene.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "display/screen_planes.h"

namespace fuzz {

namespace {

// Owns the scratch folder; removes it when the process ends normally.
struct Scratch {
  std::filesystem::path root;
  Scratch() {
    // mkdtemp replaces the six trailing X characters in place, which is why the string's own
    // buffer is passed and then copied into root; each process gets a folder of its own.
    std::string pattern = (std::filesystem::temp_directory_path() / "tundralux-fuzz-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) Breach("no scratch folder");
    root = pattern;
  }
  // Runs at normal exit because the only Scratch is a function-local static; errors are ignored so
  // removal never throws from a destructor.
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

}  // namespace

std::filesystem::path ScratchFolder(const char* sub) {
  // Made on the first call and shared by every later one, so all entries in a process use the same
  // root.
  static const Scratch scratch;
  if (sub == nullptr) return scratch.root;
  std::filesystem::path folder = scratch.root / sub;
  std::error_code ignored;
  // An existing folder is not an error, so repeated calls with the same sub reuse it.
  std::filesystem::create_directory(folder, ignored);
  return folder;
}

void WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  // Truncating matters: a shorter input must not keep the tail of the previous, longer one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The stream state covers both a failed open and a failed write.
  if (!out) Breach("cannot write the input file");
}

KeptWorkingDirectory::KeptWorkingDirectory() : kept_(std::filesystem::current_path()) {}

KeptWorkingDirectory::~KeptWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(kept_, ignored);
}

void Breach(const char* what) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
  std::abort();
}

void UseSmallScreen() {
  // Planes are rebuilt only when the size differs or no draw plane exists, so repeated entries
  // reuse them; zoom is set on every call.
  if (screenPlanes.width != 320 || screenPlanes.height != 240 || !screenPlanes.drawPlane) {
    ResizeScreenPlanes(320, 240);
  }
  screenPlanes.zoom = 2;
}

}  // namespace fuzz
