// external_programs.h — handing files to the player and folders to the file explorer.
#pragma once

// Starts a program through the platform; true when it started.
bool RunProgram(const char* file, const char* parameters);
// Starts the player on the selected entry (a file), then pauses 340 ms.
void StartPlayer();
// Moves the player's window over the overlay.
void PlacePlayerWindow();
// Opens the file explorer on the browsed folder.
void OpenExplorer();
