// picture_decoding.cpp — platform::DecodePictureFile and DecodePictureRows on Windows: the
// platform's own picture loader (OLE Automation's OleLoadPicture and IPicture).
//
// The file is read through a handle of our own, which shares reading, writing and deleting
// (regular_file.h) and names the file in the form without the 260-character limit: while a
// picture is read, other programs may still rename, move, delete or save it, and a picture in a
// deep folder is shown. Its header is read first (picture_header.h): a file that is neither a
// BMP nor a JPEG, an uncompressed BMP without all the rows its header promises, a JPEG too
// short for the blocks its size needs, or a picture of more pixels than the caller allows is
// refused there, before any memory is reserved or anything decoded. Then the memory the decode
// will hold is reserved, the file's bytes are read, and the loader decodes them from a stream
// over them. The picture is rendered at the header's size in pixels, its whole HIMETRIC extent
// into it, whatever the screen's dots per inch. It is rendered upright into a 32-bit bottom-up
// DIB section whose blue, green, red bytes are reordered to red, green, blue row by row into the
// caller's memory (one copy beside the DIB, never two); the fourth byte is set to 255 here (the
// platform leaves it 0 for BMP and 255 for JPEG) and the caller keys it.
//
// A failure of the system (the file gone, unreadable, held without sharing by another program;
// no memory) is told apart from a file the loader refuses, so that it can be tried again.
#include <windows.h>
// Include order matters: the OLE headers build on windows.h.
#include <ole2.h>
#include <olectl.h>

#include <vector>

#include "platform/bmp_header.h"
#include "platform/picture_header.h"
#include "platform/platform.h"
#include "platform/win32files/regular_file.h"

namespace platform {

namespace {

// COM on the decoding thread for one decode: each thread in an apartment of its own, so that
// decodes run side by side; every successful CoInitializeEx is paired with its CoUninitialize.
// A thread that decodes many pictures holds a DecodingThread, so that the apartment lives
// between its decodes.
class ComApartment {
 public:
  ComApartment() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (started_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool started_;
};

// The loader's and the system's answers that say nothing about the file's content.
bool SystemFailure(HRESULT result) {
  switch (result) {
    case E_OUTOFMEMORY:
    case CTL_E_OUTOFMEMORY:
    case CTL_E_TOOMANYFILES:
    case CTL_E_DEVICEIOERROR:
    case CTL_E_DEVICEUNAVAILABLE:
    case CTL_E_FILENOTFOUND:
    case CTL_E_PATHNOTFOUND:
    case CTL_E_PATHFILEACCESSERROR:
    case CTL_E_PERMISSIONDENIED:
    case STG_E_SHAREVIOLATION:
    case STG_E_LOCKVIOLATION:
    case STG_E_ACCESSDENIED:
    case STG_E_FILENOTFOUND:
    case STG_E_PATHNOTFOUND:
    case STG_E_INSUFFICIENTMEMORY:
    case STG_E_TOOMANYOPENFILES:
    case STG_E_READFAULT:
      return true;
    default:
      break;
  }
  if (HRESULT_FACILITY(result) != FACILITY_WIN32) return false;
  switch (HRESULT_CODE(result)) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_SEM_TIMEOUT:
      return true;
    default:
      return false;
  }
}

// Releases what one decode acquired, in reverse order, on every path out.
struct DecodeResources {
  IPicture* picture = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;

  DecodeResources() = default;
  DecodeResources(const DecodeResources&) = delete;
  DecodeResources& operator=(const DecodeResources&) = delete;
  ~DecodeResources() {
    if (previous != nullptr) SelectObject(dc, previous);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
    if (picture != nullptr) picture->Release();
  }
};

// The file held open for one decode, read at any offset; remembers a failed read, so that a
// decode that fails afterwards is not taken for a refusal of the content.
class HeldFile {
 public:
  win32files::FileHandle& handle() { return handle_; }
  bool readFailed() const { return readFailed_; }

  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED at{};
      const std::uint64_t from = offset + done;
      at.Offset = static_cast<DWORD>(from);
      at.OffsetHigh = static_cast<DWORD>(from >> 32);
      const std::size_t left = size - done;
      const DWORD chunk = left > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(left);
      DWORD got = 0;
      if (ReadFile(handle_.get(), into + done, chunk, &got, &at) == 0) {
        if (GetLastError() != ERROR_HANDLE_EOF) readFailed_ = true;
        break;
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  win32files::FileHandle handle_;
  bool readFailed_ = false;
};

// What the header tells of a file before anything is decoded: ok with its size, or why not.
DecodeResult CheckHeader(HeldFile& file, std::uint64_t fileSize, std::uint64_t maxPixels,
                         PictureHeader& header) {
  header = ReadPictureHeader([&file](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    return file.ReadAt(offset, into, size);
  });
  if (file.readFailed()) return DecodeResult::failed;
  if (header.kind == PictureKind::none) return DecodeResult::refused;
  if (header.width * header.height > maxPixels) return DecodeResult::refused;
  if (header.kind == PictureKind::bmp) {
    // The loader would fill rows missing from an uncompressed BMP and report success.
    std::uint8_t start[54] = {};
    BmpHeader bmp;
    const std::size_t got = file.ReadAt(0, start, sizeof start);
    if (file.readFailed()) return DecodeResult::failed;
    if (ReadBmpHeader(start, got, bmp) && (bmp.compression == 0 || bmp.compression == 3) &&
        !BmpRowsFit(bmp, fileSize)) {
      return DecodeResult::refused;
    }
  } else if (header.huffmanBlocks && fileSize < SmallestJpegBytes(header.width, header.height)) {
    return DecodeResult::refused;
  }
  // The loader takes the whole file as one stream of at most a signed 32-bit size.
  if (fileSize > 0x7FFFFFFF) return DecodeResult::refused;
  return DecodeResult::ok;
}

// The whole file in movable memory, as a stream over it wants; freed with the stream, or here
// when no stream took it.
class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes() {
    if (memory_ != nullptr) GlobalFree(memory_);
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // False when there is no memory for it, or the file could not be read whole.
  bool Read(HeldFile& file, std::size_t size) {
    memory_ = GlobalAlloc(GMEM_MOVEABLE, size == 0 ? 1 : size);
    if (memory_ == nullptr) return false;
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(memory_));
    if (bytes == nullptr) return false;
    const std::size_t got = file.ReadAt(0, bytes, size);
    GlobalUnlock(memory_);
    return got == size;
  }
  // A stream that owns the memory from now on.
  IStream* TakeStream() {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(memory_, TRUE, &stream)) || stream == nullptr) return nullptr;
    memory_ = nullptr;
    return stream;
  }

 private:
  HGLOBAL memory_ = nullptr;
};

// Opens, checks, reserves and loads: the loader's picture of the header's size in picture.
// reserve(width, height, bytes) is asked, once the header is read and before anything is
// decoded, for the memory the decode will hold beyond the bitmap (the file's bytes and the
// loader's own picture); false ends the decode as failed.
template <typename Reserve>
DecodeResult Load(const char* path, std::uint64_t maxPixels, DecodeResources& resources,
                  PictureHeader& header, Reserve reserve) {
  if (path == nullptr) return DecodeResult::refused;
  HeldFile file;
  switch (win32files::OpenFileToRead(path, file.handle())) {
    case FileReadResult::ok:
      break;
    case FileReadResult::notRegular:
    case FileReadResult::tooLarge:
      return DecodeResult::refused;
    case FileReadResult::missing:
    case FileReadResult::failed:
      return DecodeResult::failed;
  }
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.handle().get(), &size) == 0) return DecodeResult::failed;
  const auto fileSize = static_cast<std::uint64_t>(size.QuadPart);
  if (const DecodeResult checked = CheckHeader(file, fileSize, maxPixels, header);
      checked != DecodeResult::ok) {
    return checked;
  }
  const std::uint64_t loaderPicture = header.width * header.height * 4;
  if (!reserve(static_cast<std::uint32_t>(header.width), static_cast<std::uint32_t>(header.height),
               fileSize + loaderPicture)) {
    return DecodeResult::failed;
  }
  FileBytes bytes;
  // A file that shrank meanwhile, or a read that failed, says nothing of the content.
  if (!bytes.Read(file, static_cast<std::size_t>(fileSize))) return DecodeResult::failed;
  IStream* stream = bytes.TakeStream();
  if (stream == nullptr) return DecodeResult::failed;
  const HRESULT loaded = OleLoadPicture(stream, static_cast<LONG>(fileSize), FALSE, IID_IPicture,
                                        reinterpret_cast<void**>(&resources.picture));
  stream->Release();
  if (FAILED(loaded) || resources.picture == nullptr) {
    return SystemFailure(loaded) ? DecodeResult::failed : DecodeResult::refused;
  }
  return DecodeResult::ok;
}

// One picture rendered by the platform's loader into a 32-bit bottom-up DIB section.
struct RenderedPicture {
  DecodeResources resources;
  const std::uint8_t* bits = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Red, green, blue and 255 of pixel x of row y (from the bottom) into rgba.
  void CopyPixel(std::uint32_t x, std::uint32_t y, std::uint8_t* rgba) const {
    const std::uint8_t* from = bits + (std::size_t{y} * width + x) * 4;
    rgba[0] = from[2];
    rgba[1] = from[1];
    rgba[2] = from[0];
    rgba[3] = 255;
  }
  void CopyRow(std::uint32_t y, std::uint8_t* rgba) const {
    for (std::uint32_t x = 0; x < width; ++x, rgba += 4) CopyPixel(x, y, rgba);
  }
};

// Loads and renders the file. reserve(width, height, bytes) is asked, once the header is read,
// for the memory the decode will hold besides the bitmap of width × height pixels.
template <typename Reserve>
DecodeResult Render(const char* path, std::uint64_t maxPixels, RenderedPicture& rendered,
                    Reserve reserve) {
  DecodeResources& resources = rendered.resources;
  PictureHeader header;
  if (const DecodeResult loaded = Load(path, maxPixels, resources, header, reserve);
      loaded != DecodeResult::ok) {
    return loaded;
  }
  resources.dc = CreateCompatibleDC(nullptr);
  if (resources.dc == nullptr) return DecodeResult::failed;

  OLE_XSIZE_HIMETRIC himetricWidth = 0;
  OLE_YSIZE_HIMETRIC himetricHeight = 0;
  if (FAILED(resources.picture->get_Width(&himetricWidth)) ||
      FAILED(resources.picture->get_Height(&himetricHeight))) {
    return DecodeResult::refused;
  }
  // The picture is rendered at the size its header gives in pixels, which is its size in both
  // formats and what the memory was reserved and the rows chosen for. The loader's HIMETRIC
  // extent is only the source rectangle: turned back into pixels through the screen's dots per
  // inch it can be off by one at a scaled setting, or follow the file's own density.
  if (himetricWidth <= 0 || himetricHeight <= 0) return DecodeResult::refused;
  const int pixelWidth = static_cast<int>(header.width);
  const int pixelHeight = static_cast<int>(header.height);

  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = pixelWidth;
  format.bmiHeader.biHeight = pixelHeight;  // positive: the bottom row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  resources.bitmap = CreateDIBSection(resources.dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (resources.bitmap == nullptr || bits == nullptr) return DecodeResult::failed;
  resources.previous = SelectObject(resources.dc, resources.bitmap);
  // The source runs from the top (HIMETRIC y grows upward), so the picture lands upright.
  const HRESULT drawn =
      resources.picture->Render(resources.dc, 0, 0, pixelWidth, pixelHeight, 0, himetricHeight,
                                himetricWidth, -himetricHeight, nullptr);
  if (FAILED(drawn)) return SystemFailure(drawn) ? DecodeResult::failed : DecodeResult::refused;
  GdiFlush();
  rendered.bits = static_cast<const std::uint8_t*>(bits);
  rendered.width = static_cast<std::uint32_t>(pixelWidth);
  rendered.height = static_cast<std::uint32_t>(pixelHeight);
  return DecodeResult::ok;
}

}  // namespace

DecodingThread::DecodingThread()
    : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

DecodingThread::~DecodingThread() {
  if (started_) CoUninitialize();
}

bool DecodePictureFile(const char* path, std::uint64_t maxPixels, PixelStore& rgba,
                       std::uint32_t& width, std::uint32_t& height) {
  width = height = 0;
  const ComApartment apartment;
  RenderedPicture rendered;
  const auto noLimit = [](std::uint32_t, std::uint32_t, std::uint64_t) { return true; };
  if (Render(path, maxPixels, rendered, noLimit) != DecodeResult::ok) {
    return false;
  }
  std::uint8_t* const pixels = rgba.Reserve(std::size_t{rendered.width} * rendered.height * 4);
  for (std::uint32_t y = 0; y < rendered.height; ++y) {
    rendered.CopyRow(y, pixels + std::size_t{y} * rendered.width * 4);
  }
  width = rendered.width;
  height = rendered.height;
  return true;
}

// The platform's loader decodes whole pictures only: the wanted rows (or their wanted columns)
// are taken from its DIB one at a time, through a line of this call's own.
DecodeResult DecodePictureRows(const char* path, std::uint64_t maxPixels, PictureRowSink& sink) {
  if (sink.Cancelled()) return DecodeResult::failed;
  const ComApartment apartment;
  RenderedPicture rendered;
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> columns;
  std::size_t lineBytes = 0;
  const auto reserve = [&](std::uint32_t width, std::uint32_t height, std::uint64_t held) {
    sink.WantRows(width, height, rows, columns);
    lineBytes = (columns.empty() ? std::size_t{width} : columns.size()) * 4;
    return sink.Reserve(held + std::uint64_t{width} * height * 4 + lineBytes);
  };
  const DecodeResult result = Render(path, maxPixels, rendered, reserve);
  if (result != DecodeResult::ok) return result;
  PixelStore line;
  std::uint8_t* const rgba = line.Reserve(lineBytes);
  for (const std::uint32_t row : rows) {
    if (row >= rendered.height) continue;
    if (columns.empty()) {
      rendered.CopyRow(row, rgba);
    } else {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        rendered.CopyPixel(columns[i], row, rgba + i * 4);
      }
    }
    sink.TakeRow(row, rgba);
    if (sink.Cancelled()) return DecodeResult::failed;
  }
  return DecodeResult::ok;
}

}  // namespace platform
