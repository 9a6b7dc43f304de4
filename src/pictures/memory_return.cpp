/*
 * Hands owned memory to one detached thread, which drops each last reference in arrival order and
 * trims the heap once the queue runs dry. Callers push under the shared mutex and then signal. The
 * thread lets the lock go while each item is destroyed, so a hand-over never waits on a
 * destruction.
 */
#include "pictures/memory_return.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace {

// Shared by the callers and the thread; the thread keeps it alive past the program's statics.
struct Returns {
  std::mutex mutex;
  std::condition_variable handed;
  std::deque<std::shared_ptr<void>> queue;  // under mutex
};

void ReturnAll(std::shared_ptr<Returns> returns) {
  std::unique_lock lock(returns->mutex);
  for (;;) {
    returns->handed.wait(lock, [&] { return !returns->queue.empty(); });
    while (!returns->queue.empty()) {
      std::shared_ptr<void> held = std::move(returns->queue.front());
      returns->queue.pop_front();
      lock.unlock();
      held.reset();
      lock.lock();
    }
    lock.unlock();
    platform::GiveBackFreeMemory();
    lock.lock();
  }
}

std::shared_ptr<Returns> Started() {
  static const std::shared_ptr<Returns> returns = [] {
    auto made = std::make_shared<Returns>();
    // The thread gets its own copy of the pointer, which keeps the state alive however long it
    // runs.
    std::thread(ReturnAll, made).detach();
    return made;
  }();
  return returns;
}

}  // namespace

void ReturnMemoryLater(std::shared_ptr<void> held) {
  if (!held) return;
  const std::shared_ptr<Returns> returns = Started();
  {
    const std::lock_guard lock(returns->mutex);
    returns->queue.push_back(std::move(held));
  }
  returns->handed.notify_one();
}
