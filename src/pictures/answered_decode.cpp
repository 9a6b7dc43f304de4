#include "pictures/answered_decode.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "display/window_answer.h"

namespace {

std::atomic<int> decodesLeftBehind{0};

std::function<void()> shownWhileWaiting;

}  // namespace

// What the decoding thread and the waiting one share; the thread holds it as long as it runs,
// so a decode given up on touches nothing of the waiter's.
struct PictureDecode::Task {
  std::string path;
  std::uint64_t maxPixels = 0;
  std::shared_ptr<platform::PixelStore> pixels;
  std::atomic<bool> cancel{false};
  std::atomic<std::uint32_t> rowsTaken{0};
  std::atomic<std::uint32_t> rowsWanted{0};
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;     // under mutex
  bool givenUp = false;  // under mutex
  bool decoded = false;  // written before done
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

namespace {

using Task = PictureDecode::Task;

// Takes every row into the task's pixels, bottom row first.
class WholePictureSink final : public platform::PictureRowSink {
 public:
  explicit WholePictureSink(Task& task) : task_(task) {}

  void WantRows(std::uint32_t width, std::uint32_t height,
                std::vector<std::uint32_t>& rows) override {
    stride_ = std::size_t{width} * 4;
    base_ = task_.pixels->Reserve(stride_ * height);
    task_.width = width;
    task_.height = height;
    task_.rowsWanted = height;
    rows.resize(height);
    for (std::uint32_t row = 0; row < height; ++row) rows[row] = row;
  }

  void TakeRow(std::uint32_t row, const std::uint8_t* rgba) override {
    std::memcpy(base_ + std::size_t{row} * stride_, rgba, stride_);
    task_.rowsTaken.fetch_add(1, std::memory_order_relaxed);
  }

  bool Cancelled() const override { return task_.cancel.load(std::memory_order_relaxed); }

  bool Reserve(std::uint64_t) override { return !Cancelled(); }

 private:
  Task& task_;
  std::uint8_t* base_ = nullptr;
  std::size_t stride_ = 0;
};

void RunDecode(const std::shared_ptr<Task>& task) {
  WholePictureSink sink(*task);
  const bool decoded = platform::DecodePictureRows(task->path.c_str(), task->maxPixels, sink);
  const std::lock_guard lock(task->mutex);
  task->decoded = decoded && !task->cancel;
  task->done = true;
  if (task->givenUp) {
    decodesLeftBehind -= 1;
    // Nobody takes what it decoded: its memory goes back at once.
    task->pixels->Release();
    platform::GiveBackFreeMemory();
  }
  task->ended.notify_all();
}

// Marks a decode that has not ended as given up: it ends on its own. Under the task's mutex.
void GiveUpLocked(Task& task, std::thread& thread) {
  task.cancel = true;
  task.givenUp = true;
  decodesLeftBehind += 1;
  thread.detach();
}

}  // namespace

PictureDecode::PictureDecode(const char* path, std::uint64_t maxPixels,
                             std::shared_ptr<platform::PixelStore> pixels)
    : task_(std::make_shared<Task>()) {
  task_->path = path;
  task_->maxPixels = maxPixels;
  task_->pixels = std::move(pixels);
  thread_ = std::thread([task = task_] { RunDecode(task); });
}

PictureDecode::~PictureDecode() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(task_->mutex);
  if (!task_->done) {
    GiveUpLocked(*task_, thread_);
    return;
  }
  lock.unlock();
  thread_.join();
}

const std::string& PictureDecode::Path() const {
  return task_->path;
}

const std::shared_ptr<platform::PixelStore>& PictureDecode::Pixels() const {
  return task_->pixels;
}

bool PictureDecode::Ended() const {
  const std::lock_guard lock(task_->mutex);
  return task_->done;
}

bool PictureDecode::NearlyDone() const {
  const std::uint32_t wanted = task_->rowsWanted.load();
  return wanted > 0 && task_->rowsTaken.load() >= wanted - wanted / 4;
}

bool PictureDecode::Cancelled() const {
  return task_->cancel.load();
}

bool PictureDecode::Finish(std::uint32_t& width, std::uint32_t& height) {
  width = height = 0;
  std::function<void()> shown = std::move(shownWhileWaiting);
  shownWhileWaiting = nullptr;
  if (!thread_.joinable()) return false;
  std::unique_lock lock(task_->mutex);
  if (shown && !task_->done) {
    lock.unlock();
    shown();
    const bool keepWaiting = AnswerWindow(true);
    lock.lock();
    if (!keepWaiting) task_->cancel = true;
  }
  while (!task_->ended.wait_for(lock, kAnswerInterval, [&] { return task_->done; })) {
    lock.unlock();
    const bool keepWaiting = AnswerWindow(false);
    lock.lock();
    if (keepWaiting) continue;
    task_->cancel = true;
    if (task_->ended.wait_for(lock, kStopPatience, [&] { return task_->done; })) break;
    GiveUpLocked(*task_, thread_);
    return false;
  }
  lock.unlock();
  thread_.join();
  if (!task_->decoded) return false;
  width = task_->width;
  height = task_->height;
  return true;
}

bool DecodeWhileAnswering(const char* path, std::uint64_t maxPixels,
                          const std::shared_ptr<platform::PixelStore>& pixels, std::uint32_t& width,
                          std::uint32_t& height) {
  PictureDecode decode(path, maxPixels, pixels);
  return decode.Finish(width, height);
}

void ShowWhileNextDecodeRuns(std::function<void()> draw) {
  shownWhileWaiting = std::move(draw);
}

int DecodesLeftBehind() {
  return decodesLeftBehind.load();
}
