// picture_decoding.cpp — platform::DecodePictureFile on Windows: the platform's own picture
// loader (OLE Automation's OleLoadPicturePath and IPicture).
//
// The file must be a file on a disk (regular_file.h), an uncompressed BMP must hold all the
// rows its header promises, and the path must fit MAX_PATH wide characters whole: a cut path
// would name another file. The picture's HIMETRIC size is turned
// into pixels through the screen's dots per inch; a picture of more pixels than the caller
// allows is refused before any bitmap is made for it. It is rendered upright into a 32-bit
// bottom-up DIB section whose blue, green, red bytes are reordered to red, green, blue; the
// fourth byte is set to 255 here (the platform leaves it 0 for BMP and 255 for JPEG) and the
// caller keys it.
#include <windows.h>
// Include order matters: the OLE headers build on windows.h.
#include <ole2.h>
#include <olectl.h>

#include "platform/bmp_header.h"
#include "platform/platform.h"
#include "platform/win32files/regular_file.h"

namespace platform {

namespace {

constexpr int kHimetricPerInch = 2540;  // HIMETRIC units are 0.01 mm

// COM once on each thread that decodes: the main thread and the thumbnail workers, each in
// an apartment of its own, so that their decodes run side by side.
void EnsureComInitialised() {
  thread_local const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)initialised;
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

// False for an uncompressed BMP whose pixel rows stop short of what its header promises: the
// platform's loader would fill the rest and report success. Anything else is the loader's to
// judge.
bool BmpRowsComplete(HANDLE file) {
  std::uint8_t header[54] = {};
  DWORD got = 0;
  LARGE_INTEGER size{};
  if (ReadFile(file, header, sizeof header, &got, nullptr) == 0 ||
      GetFileSizeEx(file, &size) == 0) {
    return false;
  }
  BmpHeader bmp;
  if (!ReadBmpHeader(header, got, bmp)) return true;
  if (bmp.width <= 0 || bmp.height == 0 || bmp.bits == 0 || bmp.bits > 32) return true;
  if (bmp.compression != 0 && bmp.compression != 3) return true;  // compressed: the loader's
  return BmpRowsFit(bmp, static_cast<std::uint64_t>(size.QuadPart));
}

// Only a complete file on a disk is handed to the loader, which would open devices as readily.
bool IsCompleteDiskFile(const char* path) {
  win32files::FileHandle file;
  return win32files::OpenRegularFile(path, file) == FileReadResult::ok &&
         BmpRowsComplete(file.get());
}

}  // namespace

bool DecodePictureFile(const char* path, std::uint64_t maxPixels, PixelStore& rgba,
                       std::uint32_t& width, std::uint32_t& height) {
  width = height = 0;
  if (path == nullptr) return false;
  BeforeFileRead(path);
  if (!IsCompleteDiskFile(path)) return false;
  wchar_t widePath[MAX_PATH];
  // Fails, rather than cutting, when the path does not fit.
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath, MAX_PATH) == 0)
    return false;

  EnsureComInitialised();
  DecodeResources resources;
  if (FAILED(OleLoadPicturePath(widePath, nullptr, 0, 0, IID_IPicture,
                                reinterpret_cast<void**>(&resources.picture))) ||
      resources.picture == nullptr) {
    return false;
  }
  resources.dc = CreateCompatibleDC(nullptr);
  if (resources.dc == nullptr) return false;

  OLE_XSIZE_HIMETRIC himetricWidth = 0;
  OLE_YSIZE_HIMETRIC himetricHeight = 0;
  if (FAILED(resources.picture->get_Width(&himetricWidth)) ||
      FAILED(resources.picture->get_Height(&himetricHeight))) {
    return false;
  }
  const int pixelWidth =
      MulDiv(himetricWidth, GetDeviceCaps(resources.dc, LOGPIXELSX), kHimetricPerInch);
  const int pixelHeight =
      MulDiv(himetricHeight, GetDeviceCaps(resources.dc, LOGPIXELSY), kHimetricPerInch);
  if (pixelWidth <= 0 || pixelHeight <= 0) return false;
  const std::uint64_t pixelCount =
      static_cast<std::uint64_t>(pixelWidth) * static_cast<std::uint64_t>(pixelHeight);
  if (pixelCount > maxPixels) return false;

  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = pixelWidth;
  format.bmiHeader.biHeight = pixelHeight;  // positive: the bottom row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  resources.bitmap = CreateDIBSection(resources.dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (resources.bitmap == nullptr || bits == nullptr) return false;
  resources.previous = SelectObject(resources.dc, resources.bitmap);
  // The source runs from the top (HIMETRIC y grows upward), so the picture lands upright.
  if (FAILED(resources.picture->Render(resources.dc, 0, 0, pixelWidth, pixelHeight, 0,
                                       himetricHeight, himetricWidth, -himetricHeight, nullptr))) {
    return false;
  }
  GdiFlush();

  const auto count = static_cast<std::size_t>(pixelCount);
  std::uint8_t* const pixels = rgba.Reserve(count * 4);
  const auto* from = static_cast<const std::uint8_t*>(bits);
  std::uint8_t* to = pixels;
  for (std::size_t i = 0; i < count; ++i, from += 4, to += 4) {
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
    to[3] = 255;
  }
  width = static_cast<std::uint32_t>(pixelWidth);
  height = static_cast<std::uint32_t>(pixelHeight);
  return true;
}

// The platform's loader decodes whole pictures only: the wanted rows are taken from a full
// decode into memory of this call's own, given back before it returns.
bool DecodePictureRows(const char* path, std::uint64_t maxPixels, PictureRowSink& sink) {
  if (sink.Cancelled()) return false;
  PixelStore rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!DecodePictureFile(path, maxPixels, rgba, width, height)) return false;
  std::vector<std::uint32_t> rows;
  sink.WantRows(width, height, rows);
  const std::size_t stride = std::size_t{width} * 4;
  for (const std::uint32_t row : rows) {
    if (row < height) sink.TakeRow(row, rgba.data() + row * stride);
  }
  return !sink.Cancelled();
}

}  // namespace platform
