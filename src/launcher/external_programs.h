// external_programs.h — handing files to the player and folders to the file explorer.
#pragma once

#include "platform/platform.h"

// Starts a program from the working directory without waiting; true when it started.
bool RunProgram(const char* file, const char* parameters, platform::ParameterSplit split);
// Starts the player on the selected entry when it is a file, then pauses 340 ms; a command
// that would not fit its 3000-character text starts nothing.
void StartPlayer();
// Moves the player's window over the overlay.
void PlacePlayerWindow();
// Opens the file explorer on the browsed folder.
void OpenExplorer();
