// scripted.h — the test backend's controls.
//
// Tests set per pass which keys are held and where the cursor is; the backend records
// pauses, message boxes, started programs and window moves instead of acting, and keeps every
// presented frame. Files, folders and the working directory are the real ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace scripted {

// Back to a 1920 × 1080 desktop, nothing held, the cursor at (0, 0), no window, no records;
// held file reads and metadata calls are let go.
void Reset();

void SetDesktopSize(int width, int height);
// Replaces the set of held keys and buttons (virtual-key codes).
void HoldKeys(std::initializer_list<int> keys);
void ReleaseAllKeys();
// A press and release of key between two polls: the next poll of it, and every later one of
// that pass, reads it held.
void TapKey(int key);
// The pointer's desktop position.
void SetCursor(int x, int y);

// From now on, a read of a file whose path ends in nameEnd waits (on whatever thread reads
// it) until ReleaseFileReads, as a read from a hung disk would.
void HoldFileReads(const std::string& nameEnd);
// The same for the files whose paths end in any of nameEnds; LetFileReadsGo lets one of them
// go, and HeldReadPaths names the files whose readers wait at the moment, in the order they
// came.
void HoldFileReadsOf(std::vector<std::string> nameEnds);
void LetFileReadsGo(const std::string& nameEnd);
std::vector<std::string> HeldReadPaths();
void ReleaseFileReads();
// From now on, the reads of a file whose path ends in nameEnd meet fault, as on failing storage
// (an empty nameEnd, or none, ends it).
void FailFileReads(const std::string& nameEnd, platform::ReadFault fault);
// How many readers wait at a held read at the moment.
int HeldReaders();
// The same for the metadata calls the files backend reports (listings, entry lookups, file
// identities) whose path ends in pathEnd: held until ReleaseMetadataCalls.
void HoldMetadataCalls(const std::string& pathEnd);
void ReleaseMetadataCalls();
int HeldMetadataCalls();
// The paths of the metadata calls of one kind made since the last ClearMetadataCalls (or
// Reset), in the order made.
std::vector<std::string> MetadataCalls(platform::MetadataCall call);
void ClearMetadataCalls();

// Runs action whenever the program asks for a window message: on every pass, and every few
// milliseconds while it waits for work off its thread, so that a test can act during a wait.
void OnMessagePoll(std::function<void()> action);

// Queues a window message for TakeWindowMessage.
void QueueWindowMessage(const platform::WindowMessage& message);

// Held keys, taps and cursor moves are news to the loop, and so are queued messages and
// WakeMainLoop: WaitForNews returns at once after any of them. Otherwise it rests: the rest is
// recorded with its deadline and action runs (it may hold keys, move the cursor, queue a
// message or wait for a task); without an action the rest sleeps until the deadline, and one
// with no deadline ends the script with a close message.
void OnRest(std::function<void()> action);
// The deadline of every rest since Reset (time_point::max(): none).
const std::vector<std::chrono::steady_clock::time_point>& Rests();
// The next n window openings fail (after their message box).
void FailWindowOpenings(int n);
// The answer every Yes/No box gets (default Yes).
void AnswerYesNo(bool yes);

const std::vector<int>& Pauses();
void ClearPauses();
// How many times the loop waited for the display's next refresh (never slept here).
int RefreshWaits();
// Whether presenting counts as waiting for the display (default true, as a GL swap does).
void SetPresentWaitsForRefresh(bool waits);

struct MessageBoxRecord {
  std::string caption;
  std::string text;
  platform::MessageIcon icon;
  platform::MessageButtons buttons;
};
const std::vector<MessageBoxRecord>& MessageBoxes();

struct StartedProgram {
  std::string file;
  std::string parameters;
  std::string workingDirectory;
  platform::ParameterSplit split;
};
const std::vector<StartedProgram>& StartedPrograms();

// A top-level window of another program, which MoveWindowByTitle can find.
void AddForeignWindow(const std::string& title);
struct WindowMove {
  std::string title;
  int left, top, width, height;
};
const std::vector<WindowMove>& WindowMoves();

struct DisplayWindowRecord {
  bool open = false;
  std::string title;
  platform::ScreenRect rect;
  int openCount = 0;
  int closeCount = 0;
  bool withdrawn = false;  // off the screen for the program's end (WithdrawDisplayWindow)
  int textureReloads = 0;  // ReloadWindowTextures while open
  bool cursorShown = true;
};
const DisplayWindowRecord& DisplayWindow();

struct Frame {
  int width = 0;
  int height = 0;
  int zoom = 0;
  std::vector<std::uint8_t> rgba;
  platform::FrameRows changed;  // the rows the presentation said had changed
};
// The last presented frame, and how many were presented since Reset.
const Frame& LastFrame();
int FrameCount();

}  // namespace scripted
