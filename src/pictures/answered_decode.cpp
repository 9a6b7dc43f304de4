#include "pictures/answered_decode.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "display/answered_task.h"
#include "display/window_answer.h"
#include "pictures/decode_budget.h"
#include "state/launcher_state.h"

namespace {

std::function<void()> shownWhileWaiting;

// How many bytes of the picture's memory are readied ahead of the rows for each byte of its
// file: far more than any photograph decodes to, far less than a lying header claims.
constexpr std::uint64_t kReadyPerFileByte = 32;

}  // namespace

// What the decoding thread and the waiting one share.
class DecodeTask final : public AnsweredTask, public platform::PictureRowSink {
 public:
  DecodeTask(const char* path, std::uint64_t maxPixels,
             std::shared_ptr<platform::PixelStore> pixels, std::span<std::uint8_t> copiedInto)
      : path_(path), maxPixels_(maxPixels), pixels_(std::move(pixels)), copiedInto_(copiedInto) {}
  ~DecodeTask() override {
    // A decode nobody took any more (given up, dropped) gives its memory back as it ends.
    if (!cancelled()) return;
    pixels_.reset();
    platform::GiveBackFreeMemory();
  }
  DecodeTask(const DecodeTask&) = delete;
  DecodeTask& operator=(const DecodeTask&) = delete;

  void Run() override {
    platform::GetFileIdentity(path_.c_str(), identity_);
    decoded_ = platform::DecodePictureRows(path_.c_str(), maxPixels_, *this) ==
                   platform::DecodeResult::ok &&
               !cancelled();
    if (readying_.joinable()) readying_.join();
    // The copy on the waiting thread then writes into pages that are there already (most were
    // readied meanwhile).
    if (decoded_) {
      platform::PreparePagesForWriting(copiedInto_.data(),
                                       std::min(copiedInto_.size(), stride_ * height_));
    }
  }

  // Takes every row into the pixels, bottom row first.
  void WantRows(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t>& rows,
                std::vector<std::uint32_t>&) override {
    stride_ = std::size_t{width} * 4;
    width_ = width;
    height_ = height;
    rowsWanted_ = height;
    rows.resize(height);
    for (std::uint32_t row = 0; row < height; ++row) rows[row] = row;
  }
  void TakeRow(std::uint32_t row, const std::uint8_t* rgba) override {
    if (base_ == nullptr || row >= height_) return;
    std::uint8_t* place = base_ + std::size_t{row} * stride_;
    if (rgba != place) std::memcpy(place, rgba, stride_);
    rowsTaken_.fetch_add(1, std::memory_order_relaxed);
  }
  // Each row is decoded straight into its place in the pixels.
  std::uint8_t* RowInPlace(std::uint32_t row) override {
    return base_ != nullptr && row < height_ ? base_ + std::size_t{row} * stride_ : nullptr;
  }
  bool Cancelled() const override { return cancelled(); }
  // The decode's own memory, the whole picture's pixels and the list of its rows are reserved
  // before the pixels are allocated.
  bool Reserve(std::uint64_t bytes) override {
    const std::uint64_t picture = std::uint64_t{stride_} * height_;
    if (!reserved_.Take(bytes + picture + std::uint64_t{height_} * 4, CancelFlag())) return false;
    base_ = pixels_->Reserve(static_cast<std::size_t>(picture));
    // Written row by row as the file gives them: a fault a large page instead of one a small
    // page, and only where rows come (a header that lies costs nothing).
    platform::PreferLargePages(base_, static_cast<std::size_t>(picture));
    ReadyPagesMeanwhile(static_cast<std::size_t>(picture));
    return true;
  }

  // The pages the rows go into, and those of the memory the picture is copied into afterwards,
  // are made ready on a thread of their own while the decode reads the file (a progressive
  // file's scans, much of its decode, come before any row): memory is slow to touch the first
  // time, on a virtual machine above all, and the other core has nothing to do meanwhile. Rows
  // come top first, so the pages are readied from the picture's end. At most kReadyPerFileByte
  // bytes a byte of the file are readied: a header that promises far more than its file holds
  // costs nothing.
  void ReadyPagesMeanwhile(std::size_t picture) {
    const std::size_t bound = static_cast<std::size_t>(
        std::min<std::uint64_t>(picture, identity_.size * kReadyPerFileByte));
    if (bound == 0) return;
    try {
      readying_ = std::thread([this, picture, bound] {
        constexpr std::size_t kChunk = std::size_t{4} << 20;
        for (std::size_t done = 0; done < bound && !cancelled(); done += kChunk) {
          const std::size_t bytes = std::min(kChunk, bound - done);
          const std::size_t at = picture - done - bytes;
          platform::PreparePagesForWriting(base_ + at, bytes);
          if (at < copiedInto_.size()) {
            platform::PreparePagesForWriting(copiedInto_.data() + at,
                                             std::min(bytes, copiedInto_.size() - at));
          }
        }
      });
    } catch (const std::system_error&) {
      // No thread to spare: the pages fault in as they are written.
    }
  }

  bool NearlyDone() const {
    const std::uint32_t wanted = rowsWanted_.load();
    return wanted > 0 && rowsTaken_.load() >= wanted - wanted / 4;
  }

  // Read once Run has returned.
  const std::string& path() const { return path_; }
  const std::shared_ptr<platform::PixelStore>& pixels() const { return pixels_; }
  bool decoded() const { return decoded_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const platform::FileIdentity& identity() const { return identity_; }

 private:
  std::string path_;
  std::uint64_t maxPixels_;
  std::shared_ptr<platform::PixelStore> pixels_;
  std::span<std::uint8_t> copiedInto_;
  platform::FileIdentity identity_;
  bool decoded_ = false;
  std::uint8_t* base_ = nullptr;
  std::size_t stride_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::atomic<std::uint32_t> rowsWanted_{0};
  std::atomic<std::uint32_t> rowsTaken_{0};
  std::thread readying_;  // started once the memory is reserved, joined before Run returns
  // Held until the task goes, with the pixels it decoded into.
  BudgetReservation reserved_{{&ProgramDecodeBudget(), kShownDecodeBytes}};
};

PictureDecode::PictureDecode(const char* path, std::uint64_t maxPixels,
                             std::shared_ptr<platform::PixelStore> pixels,
                             std::span<std::uint8_t> copiedInto)
    : task_(std::make_shared<DecodeTask>(path, maxPixels, std::move(pixels), copiedInto)),
      started_(std::make_unique<StartedTask>(task_)) {}

PictureDecode::~PictureDecode() = default;

const std::string& PictureDecode::Path() const {
  return task_->path();
}

const std::shared_ptr<platform::PixelStore>& PictureDecode::Pixels() const {
  return task_->pixels();
}

bool PictureDecode::Ended() const {
  return started_->Ended();
}

bool PictureDecode::NearlyDone() const {
  return task_->NearlyDone();
}

void PictureDecode::Abandon() {
  started_->Abandon();
}

bool PictureDecode::GivenUp() const {
  return givenUp_;
}

const platform::FileIdentity& PictureDecode::Identity() const {
  return task_->identity();
}

bool PictureDecode::Finish(std::uint32_t& width, std::uint32_t& height) {
  width = height = 0;
  std::function<void()> shown = std::move(shownWhileWaiting);
  shownWhileWaiting = nullptr;
  if (shown && !started_->Ended()) {
    shown();
    // Asked to end meanwhile: the wait below gives up at its first answer.
    AnswerWindow(true);
  }
  if (!started_->Wait()) {
    givenUp_ = true;
    return false;
  }
  if (!task_->decoded()) return false;
  width = task_->width();
  height = task_->height();
  return true;
}

bool DecodeWhileAnswering(const char* path, std::uint64_t maxPixels,
                          const std::shared_ptr<platform::PixelStore>& pixels,
                          std::span<std::uint8_t> copiedInto, std::uint32_t& width,
                          std::uint32_t& height, platform::FileIdentity* identity) {
  width = height = 0;
  // Nothing more is begun once the program is ending.
  if (launcherState.quitRequested != 0) return false;
  PictureDecode decode(path, maxPixels, pixels, copiedInto);
  const bool decoded = decode.Finish(width, height);
  if (identity != nullptr && !decode.GivenUp()) *identity = decode.Identity();
  return decoded;
}

namespace {

class IdentityTask final : public AnsweredTask {
 public:
  explicit IdentityTask(const char* path) : path_(path) {}
  void Run() override { platform::GetFileIdentity(path_.c_str(), identity_); }
  const platform::FileIdentity& identity() const { return identity_; }

 private:
  std::string path_;
  platform::FileIdentity identity_;
};

}  // namespace

bool LookUpIdentityWhileAnswering(const char* path, platform::FileIdentity& identity) {
  identity = {};
  const auto task = std::make_shared<IdentityTask>(path);
  if (!RunWhileAnswering(task)) return false;
  identity = task->identity();
  return true;
}

void ShowWhileNextDecodeRuns(std::function<void()> draw) {
  shownWhileWaiting = std::move(draw);
}
