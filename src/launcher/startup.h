// startup.h — from the program's entry to the first pass, and the exit steps after the loop.
#pragma once

#include <span>
#include <string>

class StartFolderReading;

// Records the folders, sizes the screen, creates the world, opens the window, allocates the
// picture buffer and the entry table and lists the start directory. The start folder's reads
// (startFolder, begun by the caller; none: begun here, in the working directory) are waited for
// first, with the window opened first when they take long (start_folder.h). False when the
// working directory cannot be read or is longer than a folder path holds. True but nothing more
// done when the start folder could not be entered (startFolder tells why), or when the program
// was asked to end while it was waited for (quitRequested is 1).
bool StartUp(StartFolderReading* startFolder = nullptr);
// Opens the display window at W × zoom by H × zoom and hides the system cursor over it.
bool OpenLauncherWindow();
// Stops the thumbnail workers, then releases the screen planes and the world state. False
// when a worker did not stop within a short patience and was left running.
bool RunExitSteps();
// Answers the command line (the arguments after the program's name) or enters the folder it
// names, then StartUp, the main loop, the exit steps; the process's exit status. Nothing is
// started, not even the desktop connection, for an answer or a folder that cannot be entered.
int RunLauncher(std::span<const std::string> arguments);
