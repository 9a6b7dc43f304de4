// answered_task.h — work handed to a thread of its own while the main thread waits for it with
// the window answered (window_answer.h): a folder listing, a file's identity, a picture's
// decode. Anything that may touch the file system goes through here, so that a slow or hung
// disk or network share never freezes the window.
//
// Contract: the task is shared by the waiter and its thread; the thread holds it as long as it
// runs, so a task given up on touches nothing of the waiter's. When the program is asked to end
// during the wait, the task is told to stop (cancelled()) and given up at once, unless it has
// ended: nothing waits for a call on a slow or hung share once the program is ending. It is
// left behind and never joined, and the program ends without waiting for it.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

class AnsweredTask {
 public:
  virtual ~AnsweredTask() = default;
  // Runs on the task's own thread. Never touches the launcher's records.
  virtual void Run() = 0;
  // Set when the waiter gives up; Run should end soon after, as a failure.
  bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }

 protected:
  // The same, for waits inside Run that look at it themselves.
  const std::atomic<bool>& CancelFlag() const { return cancel_; }

 private:
  friend class StartedTask;
  std::atomic<bool> cancel_{false};
};

// A task started on a thread of its own now and waited for later, or never: one dropped
// unfinished is told to stop and left to end on its own (work begun before anyone waits, such
// as the decode of the picture under a resting pointer).
class StartedTask {
 public:
  explicit StartedTask(std::shared_ptr<AnsweredTask> task);
  ~StartedTask();
  StartedTask(const StartedTask&) = delete;
  StartedTask& operator=(const StartedTask&) = delete;

  // Whether Run has returned.
  bool Ended() const;
  // Tells an unfinished task to stop and counts it among the tasks left behind until it ends,
  // without waiting for it: whoever drops it need not wait for a read that does not return.
  void Abandon();
  // Waits for it as RunWhileAnswering does, with the same result; only once.
  bool Wait();

  struct End;

 private:
  void GiveUpLocked();

  std::shared_ptr<AnsweredTask> task_;
  std::shared_ptr<End> end_;
  std::thread thread_;
};

// Runs task on a thread of its own and waits for it, answering the window at least every
// kAnswerInterval. True once Run has returned (its results may be read); false when the wait
// was given up because the program is to end, or at once when it is ending already.
bool RunWhileAnswering(const std::shared_ptr<AnsweredTask>& task);

// Tasks given up on that have not ended yet: the program then ends without running the
// destructors that could wait for them.
int TasksLeftBehind();
