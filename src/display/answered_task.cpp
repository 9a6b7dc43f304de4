#include "display/answered_task.h"

#include <condition_variable>
#include <mutex>

#include "display/window_answer.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

std::atomic<int> tasksLeftBehind{0};

}  // namespace

// What the thread and the waiter share besides the task.
struct StartedTask::End {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;     // under mutex
  bool givenUp = false;  // under mutex
};

StartedTask::StartedTask(std::shared_ptr<AnsweredTask> task)
    : task_(std::move(task)), end_(std::make_shared<End>()) {
  thread_ = std::thread([task = task_, end = end_] {
    task->Run();
    {
      const std::lock_guard lock(end->mutex);
      end->done = true;
      if (end->givenUp) tasksLeftBehind -= 1;
      end->ended.notify_all();
    }
    // A resting loop passes again: the task's end may be what a pass takes (a decode ahead).
    platform::WakeMainLoop();
  });
}

StartedTask::~StartedTask() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(end_->mutex);
  if (end_->done) {
    lock.unlock();
    thread_.join();
    return;
  }
  GiveUpLocked();
  thread_.detach();
}

void StartedTask::Abandon() {
  const std::lock_guard lock(end_->mutex);
  if (!end_->done) GiveUpLocked();
}

// Under end_->mutex, before the task has ended: counted once until its thread ends.
void StartedTask::GiveUpLocked() {
  task_->cancel_ = true;
  if (end_->givenUp) return;
  end_->givenUp = true;
  tasksLeftBehind += 1;
}

bool StartedTask::Ended() const {
  const std::lock_guard lock(end_->mutex);
  return end_->done;
}

bool StartedTask::Wait() {
  if (!thread_.joinable()) return false;
  const bool answered = WaitAnswered([this] {
    std::unique_lock lock(end_->mutex);
    return end_->ended.wait_for(lock, kAnswerInterval, [this] { return end_->done; })
               ? WaitStep::ended
               : WaitStep::waiting;
  });
  std::unique_lock lock(end_->mutex);
  if (!answered && !end_->done) {
    // The program is ending: nothing waits for the task any more (it may be a call on a slow
    // share); it is left to end with the process.
    GiveUpLocked();
    lock.unlock();
    thread_.detach();
    return false;
  }
  const bool completed = !task_->cancelled();
  lock.unlock();
  thread_.join();
  return completed;
}

bool RunWhileAnswering(const std::shared_ptr<AnsweredTask>& task) {
  // Once the program is ending nothing more is waited for: another pass's listing would
  // otherwise cost its patience again.
  if (launcherState.quitRequested != 0) return false;
  StartedTask started(task);
  return started.Wait();
}

int TasksLeftBehind() {
  return tasksLeftBehind.load();
}
