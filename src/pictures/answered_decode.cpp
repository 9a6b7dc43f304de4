#include "pictures/answered_decode.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/window_answer.h"

namespace {

std::atomic<int> decodesLeftBehind{0};

// What the decoding thread and the waiting one share; the thread holds it as long as it runs,
// so a decode given up on touches nothing of the waiter's.
struct DecodeTask {
  std::string path;
  std::uint64_t maxPixels = 0;
  std::shared_ptr<platform::PixelStore> pixels;
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;     // under mutex
  bool givenUp = false;  // under mutex
  bool decoded = false;  // written before done
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Takes every row into the task's pixels, bottom row first.
class WholePictureSink final : public platform::PictureRowSink {
 public:
  explicit WholePictureSink(DecodeTask& task) : task_(task) {}

  void WantRows(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t>& rows,
                std::vector<std::uint32_t>&) override {
    stride_ = std::size_t{width} * 4;
    base_ = task_.pixels->Reserve(stride_ * height);
    task_.width = width;
    task_.height = height;
    rows.resize(height);
    for (std::uint32_t row = 0; row < height; ++row) rows[row] = row;
  }

  void TakeRow(std::uint32_t row, const std::uint8_t* rgba) override {
    std::memcpy(base_ + std::size_t{row} * stride_, rgba, stride_);
  }

  bool Cancelled() const override { return task_.cancel.load(std::memory_order_relaxed); }

  bool Reserve(std::uint64_t) override { return !Cancelled(); }

 private:
  DecodeTask& task_;
  std::uint8_t* base_ = nullptr;
  std::size_t stride_ = 0;
};

void RunDecode(const std::shared_ptr<DecodeTask>& task) {
  WholePictureSink sink(*task);
  const bool decoded = platform::DecodePictureRows(task->path.c_str(), task->maxPixels, sink) ==
                       platform::DecodeResult::ok;
  const std::lock_guard lock(task->mutex);
  task->decoded = decoded && !task->cancel;
  task->done = true;
  if (task->givenUp) decodesLeftBehind -= 1;
  task->ended.notify_all();
}

}  // namespace

bool DecodeWhileAnswering(const char* path, std::uint64_t maxPixels,
                          const std::shared_ptr<platform::PixelStore>& pixels, std::uint32_t& width,
                          std::uint32_t& height) {
  width = height = 0;
  auto task = std::make_shared<DecodeTask>();
  task->path = path;
  task->maxPixels = maxPixels;
  task->pixels = pixels;
  std::thread thread([task] { RunDecode(task); });
  std::unique_lock lock(task->mutex);
  while (!task->ended.wait_for(lock, kAnswerInterval, [&] { return task->done; })) {
    lock.unlock();
    const bool keepWaiting = AnswerWindow(false);
    lock.lock();
    if (keepWaiting) continue;
    task->cancel = true;
    if (task->ended.wait_for(lock, kStopPatience, [&] { return task->done; })) break;
    task->givenUp = true;
    decodesLeftBehind += 1;
    lock.unlock();
    thread.detach();
    return false;
  }
  lock.unlock();
  thread.join();
  if (!task->decoded) return false;
  width = task->width;
  height = task->height;
  return true;
}

int DecodesLeftBehind() {
  return decodesLeftBehind.load();
}
