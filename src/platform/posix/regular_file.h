// regular_file.h — opening and reading a regular file on POSIX, shared by the file reader and
// the picture decoders.
//
// Special files are refused by their type before they are opened (opening a device can have
// effects) and again once open; files are opened read-only, non-blocking and never created.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform::posix {

// An open file, closed on every path out.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int descriptor() const { return descriptor_; }
  void reset(int descriptor);

 private:
  int descriptor_ = -1;
};

// Opens path for reading into file, with its size: ok, missing (absent, no permission),
// notRegular, tooLarge (more than maxBytes) or failed.
FileReadResult OpenRegularFile(const char* path, std::size_t maxBytes, OpenFile& file,
                               std::size_t& size);

// Reads from the file's position until size bytes are read or the file ends (a file that
// shrank gives fewer); the number read.
std::size_t ReadUpTo(const OpenFile& file, std::uint8_t* into, std::size_t size);
// Reads size bytes from offset on, leaving the file's position alone; false when fewer are
// there.
bool ReadAt(const OpenFile& file, std::uint64_t offset, std::uint8_t* into, std::size_t size);
// Back to the file's first byte; false when the file cannot be read from its start again.
bool Rewind(const OpenFile& file);

}  // namespace platform::posix
