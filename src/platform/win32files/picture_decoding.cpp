// picture_decoding.cpp — platform::DecodePictureFile and DecodePictureRows on Windows: the
// platform's own picture loader (OLE Automation's OleLoadPicturePath and IPicture).
//
// The file must be a file on a disk (regular_file.h), an uncompressed BMP must hold all the
// rows its header promises, and the path must fit MAX_PATH wide characters whole: a cut path
// would name another file. The picture's HIMETRIC size is turned
// into pixels through the screen's dots per inch; a picture of more pixels than the caller
// allows is refused before any bitmap is made for it. It is rendered upright into a 32-bit
// bottom-up DIB section whose blue, green, red bytes are reordered to red, green, blue row by
// row into the caller's memory (one copy beside the DIB, never two); the fourth byte is set to
// 255 here (the platform leaves it 0 for BMP and 255 for JPEG) and the caller keys it.
//
// A failure of the system (the file held by another program, gone, unreadable; no memory) is
// told apart from a file the loader refuses, so that it can be tried again.
#include <windows.h>
// Include order matters: the OLE headers build on windows.h.
#include <ole2.h>
#include <olectl.h>

#include <vector>

#include "platform/bmp_header.h"
#include "platform/platform.h"
#include "platform/win32files/regular_file.h"

namespace platform {

namespace {

constexpr int kHimetricPerInch = 2540;  // HIMETRIC units are 0.01 mm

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

// Refused for an uncompressed BMP whose pixel rows stop short of what its header promises: the
// platform's loader would fill the rest and report success. Anything else is the loader's to
// judge.
DecodeResult BmpRowsComplete(HANDLE file) {
  std::uint8_t header[54] = {};
  DWORD got = 0;
  LARGE_INTEGER size{};
  if (ReadFile(file, header, sizeof header, &got, nullptr) == 0 ||
      GetFileSizeEx(file, &size) == 0) {
    return DecodeResult::failed;
  }
  BmpHeader bmp;
  if (!ReadBmpHeader(header, got, bmp)) return DecodeResult::ok;
  if (bmp.width <= 0 || bmp.height == 0 || bmp.bits == 0 || bmp.bits > 32) return DecodeResult::ok;
  if (bmp.compression != 0 && bmp.compression != 3) return DecodeResult::ok;  // the loader's
  return BmpRowsFit(bmp, static_cast<std::uint64_t>(size.QuadPart)) ? DecodeResult::ok
                                                                    : DecodeResult::refused;
}

// Only a complete file on a disk is handed to the loader, which would open devices as readily.
// The open's failure is the system's (the file gone, held by another program, no handle left),
// except for something that is not a file.
DecodeResult CompleteDiskFile(const char* path) {
  if (BeforeFileRead(path) != ReadFault::none) return DecodeResult::failed;
  win32files::FileHandle file;
  switch (win32files::OpenRegularFile(path, file)) {
    case FileReadResult::ok:
      return BmpRowsComplete(file.get());
    case FileReadResult::notRegular:
    case FileReadResult::tooLarge:
      return DecodeResult::refused;
    case FileReadResult::missing:
    case FileReadResult::failed:
      break;
  }
  return DecodeResult::failed;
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

// Loads and renders the file. reserve(width, height) is asked, once the size is known, for the
// memory the decode will hold; false ends the decode as failed.
template <typename Reserve>
DecodeResult Render(const char* path, std::uint64_t maxPixels, RenderedPicture& rendered,
                    Reserve reserve) {
  if (path == nullptr) return DecodeResult::refused;
  if (const DecodeResult file = CompleteDiskFile(path); file != DecodeResult::ok) return file;
  wchar_t widePath[MAX_PATH];
  // Fails, rather than cutting, when the path does not fit.
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath, MAX_PATH) == 0) {
    return DecodeResult::refused;
  }
  DecodeResources& resources = rendered.resources;
  const HRESULT loaded = OleLoadPicturePath(widePath, nullptr, 0, 0, IID_IPicture,
                                            reinterpret_cast<void**>(&resources.picture));
  if (FAILED(loaded) || resources.picture == nullptr) {
    return SystemFailure(loaded) ? DecodeResult::failed : DecodeResult::refused;
  }
  resources.dc = CreateCompatibleDC(nullptr);
  if (resources.dc == nullptr) return DecodeResult::failed;

  OLE_XSIZE_HIMETRIC himetricWidth = 0;
  OLE_YSIZE_HIMETRIC himetricHeight = 0;
  if (FAILED(resources.picture->get_Width(&himetricWidth)) ||
      FAILED(resources.picture->get_Height(&himetricHeight))) {
    return DecodeResult::refused;
  }
  const int pixelWidth =
      MulDiv(himetricWidth, GetDeviceCaps(resources.dc, LOGPIXELSX), kHimetricPerInch);
  const int pixelHeight =
      MulDiv(himetricHeight, GetDeviceCaps(resources.dc, LOGPIXELSY), kHimetricPerInch);
  if (pixelWidth <= 0 || pixelHeight <= 0) return DecodeResult::refused;
  const std::uint64_t pixelCount =
      static_cast<std::uint64_t>(pixelWidth) * static_cast<std::uint64_t>(pixelHeight);
  if (pixelCount > maxPixels) return DecodeResult::refused;
  if (!reserve(static_cast<std::uint32_t>(pixelWidth), static_cast<std::uint32_t>(pixelHeight))) {
    return DecodeResult::failed;
  }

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
  const auto noLimit = [](std::uint32_t, std::uint32_t) { return true; };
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
  const auto reserve = [&](std::uint32_t width, std::uint32_t height) {
    sink.WantRows(width, height, rows, columns);
    lineBytes = (columns.empty() ? std::size_t{width} : columns.size()) * 4;
    return sink.Reserve(std::uint64_t{width} * height * 4 + lineBytes);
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
