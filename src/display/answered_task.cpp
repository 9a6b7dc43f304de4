#include "display/answered_task.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "display/window_answer.h"
#include "state/launcher_state.h"

namespace {

std::atomic<int> tasksLeftBehind{0};

// What the thread and the waiter share besides the task.
struct TaskEnd {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;     // under mutex
  bool givenUp = false;  // under mutex
};

}  // namespace

bool RunWhileAnswering(const std::shared_ptr<AnsweredTask>& task) {
  // Once the program is ending nothing more is waited for: another pass's listing would
  // otherwise cost its patience again.
  if (launcherState.quitRequested != 0) return false;
  auto end = std::make_shared<TaskEnd>();
  std::thread thread([task, end] {
    task->Run();
    const std::lock_guard lock(end->mutex);
    end->done = true;
    if (end->givenUp) tasksLeftBehind -= 1;
    end->ended.notify_all();
  });
  std::unique_lock lock(end->mutex);
  while (!end->ended.wait_for(lock, kAnswerInterval, [&] { return end->done; })) {
    lock.unlock();
    const bool keepWaiting = AnswerWindow(false);
    lock.lock();
    if (keepWaiting) continue;
    task->cancel_ = true;
    if (end->ended.wait_for(lock, kStopPatience, [&] { return end->done; })) break;
    end->givenUp = true;
    tasksLeftBehind += 1;
    lock.unlock();
    thread.detach();
    return false;
  }
  const bool completed = !task->cancelled();
  lock.unlock();
  thread.join();
  return completed;
}

int TasksLeftBehind() {
  return tasksLeftBehind.load();
}
