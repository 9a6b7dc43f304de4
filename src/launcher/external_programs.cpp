#include "launcher/external_programs.h"

#include <cstdio>

#include "browse/entry_table.h"
#include "display/screen_planes.h"
#include "platform/path_join.h"
#include "platform/platform.h"
#include "state/launcher_state.h"
#include "state/pauses.h"

namespace {

// Working texts of the launcher: a path or parameter text that does not fit is refused.
constexpr int kWorkingTextSize = 3000;
constexpr char kPlayerProgram[] = "vorel.exe";
constexpr char kPlayerWindowTitle[] = "Vorel video and audio player";
constexpr int kPlayerWindowSide = 600;

// snprintf that reports whether the whole text fitted.
template <typename... Arguments>
bool FormatInto(char (&buffer)[kWorkingTextSize], const char* format, Arguments... arguments) {
  const int length = std::snprintf(buffer, sizeof buffer, format, arguments...);
  return length >= 0 && length < kWorkingTextSize;
}

// The player's command line: " rightful <path> 0 ", the path made one word by turning every
// space into an asterisk. False when a text would not fit.
bool BuildPlayerCommand(char (&program)[kWorkingTextSize], char (&parameters)[kWorkingTextSize]) {
  // The separator is added whatever the folder ends with: the command line's form is fixed.
  constexpr auto kAlways = platform::SeparatorRule::always;
  char filePath[kWorkingTextSize];
  if (!platform::JoinPath(filePath, launcherState.currentFolder,
                          entryTable.names[launcherState.selectedEntry], kAlways)) {
    return false;
  }
  for (char* c = filePath; *c != '\0'; ++c) {
    if (*c == ' ') *c = '*';
  }
  return platform::JoinPath(program, launcherState.startDirectory, kPlayerProgram, kAlways) &&
         FormatInto(parameters, " rightful %s %d ", filePath, 0);
}

}  // namespace

bool RunProgram(const char* file, const char* parameters, platform::ParameterSplit split) {
  return platform::StartProgram(file, parameters, split);
}

void StartPlayer() {
  if (!EntryIsFile(launcherState.selectedEntry)) return;
  // The working directory is the start directory throughout (nothing changes it), which the
  // player is started from.
  char program[kWorkingTextSize];
  char parameters[kWorkingTextSize];
  if (BuildPlayerCommand(program, parameters)) {
    RunProgram(program, parameters, platform::ParameterSplit::atSpaces);
  }
  platform::Pause(pause_ms::kPlayerStart);
}

void PlacePlayerWindow() {
  const LauncherState& state = launcherState;
  const int zoom = screenPlanes.zoom;
  int top = -state.panY * zoom;
  if (screenPlanes.width == 1280) {
    if (top + state.windowY + kPlayerWindowSide > state.desktopHeight) {
      top = state.desktopHeight - state.windowY - kPlayerWindowSide;
    }
  } else if (top + kPlayerWindowSide > screenPlanes.height * zoom) {
    top = screenPlanes.height * zoom - kPlayerWindowSide;
  }
  platform::MoveWindowByTitle(kPlayerWindowTitle, (state.panX + state.windowX) * zoom,
                              top + state.windowY, kPlayerWindowSide, kPlayerWindowSide);
}

void OpenExplorer() {
  char program[kWorkingTextSize];
  char parameters[kWorkingTextSize];
  if (FormatInto(program, "%s", platform::FileExplorerProgram()) &&
      FormatInto(parameters, "%s", launcherState.currentFolder)) {
    RunProgram(program, parameters, platform::ParameterSplit::none);
  }
}
