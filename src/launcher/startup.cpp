#include "launcher/startup.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "display/answered_task.h"
#include "display/frame_presentation.h"
#include "display/screen_planes.h"
#include "display/window_answer.h"
#include "launcher/command_line.h"
#include "launcher/main_loop.h"
#include "launcher/start_folder.h"
#include "pictures/decode_ahead.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_cells.h"
#include "platform/platform.h"
#include "state/launcher_state.h"
#include "state/window_modes.h"
#include "world/derived_tables.h"
#include "world/world_state.h"

namespace {

// The picture buffer lives to the end of the process; a second start-up in the same process
// (tests) reuses it.
std::unique_ptr<std::uint8_t[]> pictureBuffer;

}  // namespace

bool OpenLauncherWindow() {
  if (!platform::OpenDisplayWindow("GAME", screenPlanes.width * screenPlanes.zoom,
                                   screenPlanes.height * screenPlanes.zoom, 16, false)) {
    return false;
  }
  platform::ShowSystemCursor(false);
  // A new window shows nothing yet, whatever the last frame was.
  ShowFrameAgain();
  return true;
}

bool StartUp(StartFolderReading* startFolder) {
  LauncherState& state = launcherState;
  SetWindowAnswer(AnswerWhileWaiting);
  std::optional<StartFolderReading> ownReading;
  if (startFolder == nullptr) startFolder = &ownReading.emplace(std::nullopt);
  state.windowMode = kStartWindowMode;
  const WindowModeSetting& mode = WindowModeOf(kStartWindowMode);
  platform::ReadDesktopAgain();
  const platform::ScreenSize desktop = platform::DesktopSize();
  const LogicalSize logical = LogicalSizeOf(kStartWindowMode, desktop.width, desktop.height);
  ResizeScreenPlanes(logical.width, logical.height);
  screenPlanes.zoom = mode.zoom;
  state.thumbnailCellWidth = state.thumbnailCellHeight = mode.thumbnailCell;
  // A start folder that does not answer gets the window first, answered while it is waited for.
  const bool windowFirst = !startFolder->EndedWithin(kStartFolderPatience);
  if (windowFirst) OpenLauncherWindow();
  if (!startFolder->Wait()) {
    state.quitRequested = 1;
    return true;
  }
  if (!startFolder->Entered()) return true;
  if (!platform::GetWorkingDirectory(state.startDirectory, sizeof state.startDirectory)) {
    return false;
  }
  platform::GetWorkingDirectory(state.currentFolder, sizeof state.currentFolder);
  InitialiseWorld(startFolder->Assets());
  if (windowFirst) {
    platform::ReloadWindowTextures();  // the world's bitmaps were not there yet
  } else {
    OpenLauncherWindow();
  }
  if (!pictureBuffer)
    pictureBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPictureBufferBytes);
  textureLoader.pixels = pictureBuffer.get();
  textureLoader.ForgetDecodedFiles();
  textureLoader.overlayShown = 1;
  state.firstThumbnail = 1;
  state.selectedEntry = 1;
  AllocateEntryTable();
  AllocateDepthBuffer(logical.width, logical.height);
  textureLoader.zoomStep = kStartZoomStep;
  state.pictureLoaded = 0;
  state.listShown = 1;
  state.pictureShown = 0;
  state.thumbnailsPending = 0;
  RelistFolder();
  state.panX = state.panY = state.windowX = state.windowY = 0;
  const platform::ScreenSize desktopNow = platform::DesktopSize();
  state.desktopWidth = desktopNow.width;
  state.desktopHeight = desktopNow.height;
  return true;
}

bool RunExitSteps() {
  // Off the screen before anything is waited for (the close box ends the loop without it).
  platform::WithdrawDisplayWindow();
  EndDecodeAhead();
  const bool workersEnded = StopThumbnailWork(kStopPatience);
  ReleaseScreenPlanes();
  ReleaseWorld();
  return workersEnded && TasksLeftBehind() == 0;
}

namespace {

void ShowMistake(const std::string& line) {
  platform::ShowCommandLineText((line + "\n").c_str(), true);
}

}  // namespace

int RunLauncher(std::span<const std::string> arguments) {
  const CommandLine command = ReadCommandLine(arguments);
  switch (command.request) {
    case CommandRequest::help:
      platform::ShowCommandLineText(HelpText().c_str(), false);
      return 0;
    case CommandRequest::version:
      platform::ShowCommandLineText(VersionText().c_str(), false);
      return 0;
    case CommandRequest::mistake:
      ShowMistake(command.mistake);
      return kUsageStatus;
    case CommandRequest::run:
      break;
  }
  // Entered before StartUp records it as the start directory and looks for the asset folders
  // and the player there, exactly as if the program had been started inside it. A folder that
  // cannot be entered is refused before anything is started; one that does not answer at all
  // gets the window first (StartUp), and is refused, should it fail, once it answers.
  StartFolderReading startFolder(command.folder);
  const auto refuseFolder = [&] {
    ShowMistake("tundralux: cannot open folder '" + *command.folder + "': " + startFolder.Reason());
    return kUsageStatus;
  };
  if (startFolder.EndedWithin(kStartFolderPatience) && startFolder.Wait() &&
      !startFolder.Entered()) {
    return refuseFolder();
  }
  char reason[512];
  if (!platform::StartPlatform(reason, sizeof reason)) {
    ShowMistake(std::string("tundralux: cannot start: ") + reason);
    return 1;
  }
  if (!StartUp(&startFolder)) {
    ShowMistake(
        "tundralux: cannot start: the working directory cannot be read or is longer than "
        "2999 characters");
    return 1;
  }
  if (launcherState.quitRequested == 1) {
    // Asked to end while the start folder did not answer.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (!startFolder.Entered()) {
    platform::CloseDisplayWindow();
    return refuseFolder();
  }
  UseCellDiskCache(!command.noCache);
  // The first frame is shown before the world's trig tables take a core to fill: on a machine
  // with few cores the fill would otherwise hold up the display server's copy of it.
  RunPass();
  platform::FinishPresenting();
  StartFillingTrigTables();
  RunMainLoop();
  if (!RunExitSteps()) {
    // A worker is stuck in a read that does not return (a hung network share): the process
    // ends without running the destructors that would wait for it.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}
