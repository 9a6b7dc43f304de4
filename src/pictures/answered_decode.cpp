#include "pictures/answered_decode.h"

#include <cstring>
#include <string>
#include <vector>

#include "display/answered_task.h"

namespace {

// What the decoding thread and the waiting one share.
class DecodeTask final : public AnsweredTask, public platform::PictureRowSink {
 public:
  DecodeTask(const char* path, std::uint64_t maxPixels,
             std::shared_ptr<platform::PixelStore> pixels, bool lookUpIdentity)
      : path_(path),
        maxPixels_(maxPixels),
        pixels_(std::move(pixels)),
        lookUpIdentity_(lookUpIdentity) {}

  void Run() override {
    if (lookUpIdentity_) platform::GetFileIdentity(path_.c_str(), identity_);
    decoded_ = platform::DecodePictureRows(path_.c_str(), maxPixels_, *this) ==
                   platform::DecodeResult::ok &&
               !cancelled();
  }

  // Takes every row into the pixels, bottom row first.
  void WantRows(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t>& rows,
                std::vector<std::uint32_t>&) override {
    stride_ = std::size_t{width} * 4;
    base_ = pixels_->Reserve(stride_ * height);
    width_ = width;
    height_ = height;
    rows.resize(height);
    for (std::uint32_t row = 0; row < height; ++row) rows[row] = row;
  }
  void TakeRow(std::uint32_t row, const std::uint8_t* rgba) override {
    std::memcpy(base_ + std::size_t{row} * stride_, rgba, stride_);
  }
  bool Cancelled() const override { return cancelled(); }
  bool Reserve(std::uint64_t) override { return !cancelled(); }

  bool decoded() const { return decoded_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const platform::FileIdentity& identity() const { return identity_; }

 private:
  std::string path_;
  std::uint64_t maxPixels_;
  std::shared_ptr<platform::PixelStore> pixels_;
  bool lookUpIdentity_;
  platform::FileIdentity identity_;
  bool decoded_ = false;
  std::uint8_t* base_ = nullptr;
  std::size_t stride_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

}  // namespace

bool DecodeWhileAnswering(const char* path, std::uint64_t maxPixels,
                          const std::shared_ptr<platform::PixelStore>& pixels, std::uint32_t& width,
                          std::uint32_t& height, platform::FileIdentity* identity) {
  width = height = 0;
  const auto task = std::make_shared<DecodeTask>(path, maxPixels, pixels, identity != nullptr);
  if (!RunWhileAnswering(task)) return false;
  if (identity != nullptr) *identity = task->identity();
  if (!task->decoded()) return false;
  width = task->width();
  height = task->height();
  return true;
}
