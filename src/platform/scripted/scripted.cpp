/*
 * Implements the platform calls over one in-memory world that tests set and read, so that the
 * program runs without a desktop. The main-thread calls read and write that world directly, with
 * no lock. File reads and metadata calls are made on worker threads, so they go through two gates
 * and a fault record, each under its own mutex. A gate blocks any caller whose path ends in one of
 * its name ends until a test lets that end go, and it lists the paths waiting meanwhile. Records
 * build up until Reset replaces the world.
 */
#include "platform/scripted/scripted.h"

#include "platform/window_failures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace scripted {
namespace {

// Every field starts at the state Reset returns to, since Reset assigns a fresh value of this
// struct.
struct ScriptedWorld {
  platform::ScreenSize desktop{1920, 1080};
  std::set<int> heldKeys;
  platform::ScreenPoint cursor;
  std::deque<platform::WindowMessage> messages;
  // Counts down once per OpenDisplayWindow, which fails while the count is above zero.
  int failingOpenings = 0;
  bool yesNoAnswer = true;
  std::vector<int> pauses;
  int refreshWaits = 0;
  bool presentWaits = true;
  std::vector<MessageBoxRecord> messageBoxes;
  std::vector<StartedProgram> startedPrograms;
  std::vector<std::string> foreignWindows;
  std::vector<WindowMove> windowMoves;
  DisplayWindowRecord window;
  Frame lastFrame;
  int frameCount = 0;
  std::function<void()> onMessagePoll;
  // Taps not yet met by a poll, and those a poll met in this pass.
  std::set<int> tappedKeys;
  std::set<int> tappedThisPass;
  bool news = false;  // input or a message since the pass began
  std::vector<std::chrono::steady_clock::time_point> rests;
  std::function<void()> onRest;
};

// Has no lock, unlike the gates and records below, which worker threads reach.
ScriptedWorld world;
// Set by any thread (a task's end), taken by the main thread's wait.
std::atomic<bool> woken{false};

// Reads and metadata calls are made on the workers' threads: each gate has a lock of its own.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  std::vector<std::string> nameEnds;  // empty: nothing is held
  // Paths of the callers blocked in Pass, in arrival order; a path read twice at once appears
  // twice.
  std::vector<std::string> waitingPaths;
};

Gate readGate;
Gate metadataGate;

// The fault that the reads of the files a name end picks meet; under its own lock.
struct ReadFaults {
  std::mutex mutex;
  std::string nameEnd;  // empty: no read fails
  platform::ReadFault fault = platform::ReadFault::none;
};
ReadFaults readFaults;

// What the files backend reported, for tests that count calls; under its own lock.
struct MetadataRecord {
  std::mutex mutex;
  // Each metadata call's kind and path, in the order BeforeMetadataCall recorded them.
  std::vector<std::pair<platform::MetadataCall, std::string>> calls;
};
MetadataRecord metadataRecord;

// An empty end matches every text, because a compare over zero characters returns 0.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void Hold(Gate& gate, std::vector<std::string> nameEnds) {
  // Empty ends are dropped because EndsWith would match every path with them and so hold every
  // call.
  std::erase(nameEnds, std::string());
  {
    const std::lock_guard lock(gate.mutex);
    gate.nameEnds = std::move(nameEnds);
  }
  // Waiters re-check their path against the new list, and those no longer matched leave Pass.
  gate.opened.notify_all();
}
void Release(Gate& gate) {
  // An empty list holds nothing, which lets every waiter go.
  Hold(gate, {});
}
int Waiting(Gate& gate) {
  const std::lock_guard lock(gate.mutex);
  return static_cast<int>(gate.waitingPaths.size());
}
// Waits while the gate holds path.
void Pass(Gate& gate, const char* path) {
  std::unique_lock lock(gate.mutex);
  const auto held = [&] {
    return std::any_of(gate.nameEnds.begin(), gate.nameEnds.end(),
                       [&](const std::string& end) { return EndsWith(path, end); });
  };
  // A path that is not held returns without touching waitingPaths.
  if (!held()) return;
  gate.waitingPaths.emplace_back(path);
  // The predicate is evaluated again on each wake, so a waiter leaves only when no end in the
  // current list matches its path, even while other ends stay held.
  gate.opened.wait(lock, [&] { return !held(); });
  // Removes one entry for this path, the first match; with duplicates, the others stay for their
  // own callers.
  gate.waitingPaths.erase(
      std::find(gate.waitingPaths.begin(), gate.waitingPaths.end(), std::string(path)));
}

}  // namespace

void Reset() {
  // Replacing the whole struct also drops the hooks and every record.
  world = ScriptedWorld{};
  woken = false;
  // Callers still held by the previous test are let go here.
  ReleaseFileReads();
  ReleaseMetadataCalls();
  ClearMetadataCalls();
  // An empty name end turns the fault off, because BeforeFileRead checks for emptiness first.
  FailFileReads("", platform::ReadFault::none);
}
void FailFileReads(const std::string& nameEnd, platform::ReadFault fault) {
  const std::lock_guard lock(readFaults.mutex);
  readFaults.nameEnd = nameEnd;
  readFaults.fault = fault;
}
void HoldFileReads(const std::string& nameEnd) {
  Hold(readGate, {nameEnd});
}
void HoldFileReadsOf(std::vector<std::string> nameEnds) {
  Hold(readGate, std::move(nameEnds));
}
// Erases every copy of nameEnd but keeps the other ends, so only readers matched by this end alone
// go on.
void LetFileReadsGo(const std::string& nameEnd) {
  {
    const std::lock_guard lock(readGate.mutex);
    std::erase(readGate.nameEnds, nameEnd);
  }
  readGate.opened.notify_all();
}
// A copy taken under the lock, so the caller can read it while waiters come and go.
std::vector<std::string> HeldReadPaths() {
  const std::lock_guard lock(readGate.mutex);
  return readGate.waitingPaths;
}
void ReleaseFileReads() {
  Release(readGate);
}
int HeldReaders() {
  return Waiting(readGate);
}
void HoldMetadataCalls(const std::string& pathEnd) {
  Hold(metadataGate, {pathEnd});
}
void ReleaseMetadataCalls() {
  Release(metadataGate);
}
int HeldMetadataCalls() {
  return Waiting(metadataGate);
}
// Filters a copy of the log down to one kind, keeping the order.
std::vector<std::string> MetadataCalls(platform::MetadataCall call) {
  const std::lock_guard lock(metadataRecord.mutex);
  std::vector<std::string> paths;
  for (const auto& [made, path] : metadataRecord.calls) {
    if (made == call) paths.push_back(path);
  }
  return paths;
}
void ClearMetadataCalls() {
  const std::lock_guard lock(metadataRecord.mutex);
  metadataRecord.calls.clear();
}
void OnMessagePoll(std::function<void()> action) {
  world.onMessagePoll = std::move(action);
}
void SetDesktopSize(int width, int height) {
  world.desktop = {width, height};
}
void HoldKeys(std::initializer_list<int> keys) {
  // Replaces rather than adds: keys held before and not listed here are released.
  world.heldKeys = keys;
  world.news = true;
}
void ReleaseAllKeys() {
  world.heldKeys.clear();
  world.news = true;
}
void TapKey(int key) {
  // A set, so tapping the same key twice before a poll counts as one tap.
  world.tappedKeys.insert(key);
  world.news = true;
}
void SetCursor(int x, int y) {
  world.cursor = {x, y};
  world.news = true;
}
void QueueWindowMessage(const platform::WindowMessage& message) {
  world.messages.push_back(message);
}
void OnRest(std::function<void()> action) {
  world.onRest = std::move(action);
}
const std::vector<std::chrono::steady_clock::time_point>& Rests() {
  return world.rests;
}
void FailWindowOpenings(int n) {
  world.failingOpenings = n;
}
void AnswerYesNo(bool yes) {
  world.yesNoAnswer = yes;
}
const std::vector<int>& Pauses() {
  return world.pauses;
}
void ClearPauses() {
  world.pauses.clear();
}
int RefreshWaits() {
  return world.refreshWaits;
}
void SetPresentWaitsForRefresh(bool waits) {
  world.presentWaits = waits;
}
const std::vector<MessageBoxRecord>& MessageBoxes() {
  return world.messageBoxes;
}
const std::vector<StartedProgram>& StartedPrograms() {
  return world.startedPrograms;
}
void AddForeignWindow(const std::string& title) {
  world.foreignWindows.push_back(title);
}
const std::vector<WindowMove>& WindowMoves() {
  return world.windowMoves;
}
const DisplayWindowRecord& DisplayWindow() {
  return world.window;
}
const Frame& LastFrame() {
  return world.lastFrame;
}
int FrameCount() {
  return world.frameCount;
}

}  // namespace scripted

namespace platform {

using scripted::world;

bool StartPlatform(char* reason, std::size_t capacity) {
  if (capacity > 0) reason[0] = '\0';
  return true;
}

bool KeyDown(int virtualKey) {
  // The first poll after a tap moves the key from the pending set to this pass's set, so every
  // later poll in the pass also reads it down; BeginInputPass then forgets it. After TapKey(65),
  // each poll of that pass reads true, and the next pass reads false unless the key is held.
  if (world.tappedKeys.erase(virtualKey) != 0) world.tappedThisPass.insert(virtualKey);
  return world.heldKeys.count(virtualKey) != 0 || world.tappedThisPass.count(virtualKey) != 0;
}
void BeginInputPass() {
  world.tappedThisPass.clear();
  // News is cleared here, so only input set after the pass began makes WaitForNews return at once.
  world.news = false;
}
void WakeMainLoop() {
  scripted::woken = true;
}
void WaitForNews(std::chrono::steady_clock::time_point deadline) {
  // Taken before the checks, so one wake is used by one wait only.
  const bool wake = scripted::woken.exchange(false);
  // Pending messages also count as news, so a queued message is never slept past.
  if (world.news || wake || !world.messages.empty()) return;
  world.rests.push_back(deadline);
  // A copy, so the action may replace or clear the hook.
  if (const auto action = world.onRest) {
    action();
  } else if (deadline != std::chrono::steady_clock::time_point::max()) {
    std::this_thread::sleep_until(deadline);
  } else {
    // Nothing would ever come: the script ends as a close box would end it.
    WindowMessage close;
    close.closeRequested = true;
    world.messages.push_back(close);
  }
  // Any wake raised during the rest is dropped, so the next wait does not count it.
  scripted::woken = false;
}
ScreenPoint CursorPosition() {
  return world.cursor;
}
ScreenRect DisplayWindowRect() {
  // A closed window reports an empty rectangle, whatever its rectangle last was.
  return world.window.open ? world.window.rect : ScreenRect{};
}
ScreenSize DesktopSize() {
  return world.desktop;
}
// The test sets the desktop; nothing is kept to read again.
void ReadDesktopAgain() {}
void Pause(int milliseconds) {
  // Only recorded; no time passes.
  world.pauses.push_back(milliseconds);
}
void WaitForNextRefresh() {
  // Counted, never slept.
  world.refreshWaits += 1;
}
bool PresentWaitsForRefresh() {
  return world.presentWaits;
}

// On the real streams, as on Linux, where the tests capture them.
void ShowCommandLineText(const char* text, bool error) {
  std::FILE* stream = error ? stderr : stdout;
  std::fputs(text, stream);
  std::fflush(stream);
}

bool ShowMessageBox(const char* caption, const char* text, MessageIcon icon,
                    MessageButtons buttons) {
  world.messageBoxes.push_back({caption, text, icon, buttons});
  // An OK box always reports true; any other button set gets the answer given to AnswerYesNo.
  return buttons == MessageButtons::ok || world.yesNoAnswer;
}

bool OpenDisplayWindow(const char* title, int width, int height, int, bool) {
  // Each failing opening uses up one count and leaves the window record as it was.
  if (world.failingOpenings > 0) {
    --world.failingOpenings;
    return FailOpening(WindowFailure::windowCreation);
  }
  world.window.open = true;
  world.window.withdrawn = false;
  world.window.title = title;
  // Placed at the desktop origin with the requested size.
  world.window.rect = {0, 0, width, height};
  world.window.openCount += 1;
  return true;
}

void ReloadWindowTextures() {
  if (world.window.open) world.window.textureReloads += 1;
}

void CloseDisplayWindow() {
  // Because only an open window is counted, a second close does not add to closeCount; rect is
  // cleared either way.
  if (world.window.open) world.window.closeCount += 1;
  world.window.open = false;
  world.window.rect = {};
}

void WithdrawDisplayWindow() {
  if (world.window.open) world.window.withdrawn = true;
}

void ClearWindowBuffers() {}

void PresentFrame(const std::uint8_t* rgba, int width, int height, int zoom, FrameRows changed) {
  if (!world.window.open) return;  // without a window presentation draws nothing
  scripted::Frame& frame = world.lastFrame;
  frame.width = width;
  frame.height = height;
  frame.zoom = zoom;
  frame.changed = changed;
  // Copies width × height × 4 bytes, computed in size_t: 640 × 480 gives 1 228 800, and rgba must
  // hold that many.
  frame.rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
  world.frameCount += 1;
}

void FinishPresenting() {}

void MoveDisplayWindow(int left, int top, int width, int height) {
  if (!world.window.open) return;
  // Width and height become right and bottom: (10, 20, 100, 50) gives {10, 20, 110, 70}.
  world.window.rect = {left, top, left + width, top + height};
}

void ShowSystemCursor(bool show) {
  // Recorded even when no window is open.
  world.window.cursorShown = show;
}

bool TakeWindowMessage(WindowMessage& message) {
  // A copy: the action may replace itself.
  if (const auto action = world.onMessagePoll) action();
  // The hook runs before the queue is checked, so a message it queues is taken by this same call.
  if (world.messages.empty()) return false;
  message = world.messages.front();
  world.messages.pop_front();
  return true;
}

ReadFault BeforeFileRead(const char* path) {
  // The gate comes first, so a held read meets its fault only once it is let go, and the fault
  // lock is never held while waiting.
  scripted::Pass(scripted::readGate, path);
  const std::lock_guard lock(scripted::readFaults.mutex);
  // An empty nameEnd means no fault, because EndsWith would match every path with it.
  const bool failing = !scripted::readFaults.nameEnd.empty() &&
                       scripted::EndsWith(path, scripted::readFaults.nameEnd);
  return failing ? scripted::readFaults.fault : ReadFault::none;
}

void BeforeMetadataCall(MetadataCall call, const char* path) {
  {
    const std::lock_guard lock(scripted::metadataRecord.mutex);
    // Recorded before the gate, so a test sees a held call in MetadataCalls while that call waits.
    scripted::metadataRecord.calls.emplace_back(call, path);
  }
  scripted::Pass(scripted::metadataGate, path);
}

bool StartProgram(const char* file, const char* parameters, ParameterSplit split) {
  char directory[4096];
  // The real working directory at the moment of the call is recorded with the request.
  GetWorkingDirectory(directory, sizeof directory);
  world.startedPrograms.push_back({file, parameters, directory, split});
  return true;
}

bool MoveWindowByTitle(const char* title, int left, int top, int width, int height) {
  // Only titles added by AddForeignWindow are found, and a move that finds none is not recorded.
  if (std::find(world.foreignWindows.begin(), world.foreignWindows.end(), title) ==
      world.foreignWindows.end()) {
    return false;
  }
  world.windowMoves.push_back({title, left, top, width, height});
  return true;
}

}  // namespace platform
