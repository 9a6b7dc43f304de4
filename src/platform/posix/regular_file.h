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

// An open file, closed on every path out. It remembers whether a read met a failure of the
// system, so that a decode that fails afterwards is told apart from a file that is corrupt.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int descriptor() const { return descriptor_; }
  void reset(int descriptor);
  // The file holds size bytes, and its reads meet fault (BeforeFileRead).
  void Expect(std::uint64_t size, ReadFault fault);

  // One read from the file's position, or from offset when it is not negative: what read or
  // pread answers (or the fault makes of it), errno set when negative. A read that fails, or
  // ends before the size the file had when opened, is remembered.
  long ReadOnce(std::uint8_t* into, std::size_t size, long long offset) const;
  // True once a read failed with an error of the system.
  bool ReadError() const { return readError_; }
  // True once a read failed or ended early: nothing a decode then says is about the content.
  bool ReadFailed() const { return readError_ || cutShort_; }
  void Rewound() const { position_ = 0; }

 private:
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
  ReadFault fault_ = ReadFault::none;
  mutable std::uint64_t position_ = 0;
  mutable bool readError_ = false;
  mutable bool cutShort_ = false;
};

// Opens path for reading into file, with its size: ok, missing (absent, no permission),
// notRegular, tooLarge (more than maxBytes) or failed (the system failed the open).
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
