// jpeg_decoder.cpp — JPEG files through libjpeg-turbo's libjpeg interface.
//
// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// DecodeJpeg. Only C objects live between the setjmp and the jumps, so no destructor is
// skipped; the output vector belongs to the caller.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared before it

#include <jerror.h>
#include <jpeglib.h>

#include "platform/posix/picture_decoders.h"

namespace platform::posix {

namespace {

struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf jump;
  int dataMissing;
};

ErrorManager& ErrorsOf(j_common_ptr info) {
  return *reinterpret_cast<ErrorManager*>(info->err);
}

[[noreturn]] void JumpOnError(j_common_ptr info) {
  std::longjmp(ErrorsOf(info).jump, 1);
}

// Warnings are kept silent. The ones that say the file ended before its pixels did stop the
// decode: libjpeg would fill the rest with grey and call it a picture.
void StopWhereDataIsMissing(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
    ErrorsOf(info).dataMissing = 1;
    std::longjmp(ErrorsOf(info).jump, 1);
  }
}

// The scanlines, stored from the last row of the buffer upwards so that row 0 is the bottom.
void ReadRowsBottomUp(jpeg_decompress_struct& info, std::uint8_t* rgba) {
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
  while (info.output_scanline < info.output_height) {
    const std::size_t row = info.output_height - 1 - info.output_scanline;
    JSAMPROW target = rgba + row * stride;
    if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
  }
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels,
                PixelStore& rgba, std::uint32_t& width, std::uint32_t& height) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = JumpOnError;
  errors.standard.emit_message = StopWhereDataIsMissing;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
  if (pixels == 0 || pixels > maxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_components != 4 || info.output_width != info.image_width ||
      info.output_height != info.image_height) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  ReadRowsBottomUp(info, rgba.Reserve(static_cast<std::size_t>(pixels) * 4));
  const bool complete = info.output_scanline == info.output_height;
  if (complete) jpeg_finish_decompress(&info);
  width = info.image_width;
  height = info.image_height;
  jpeg_destroy_decompress(&info);
  return complete;
}

}  // namespace platform::posix
