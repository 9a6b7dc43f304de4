// folder_path.h — the browsed folder's path as it changes when a folder is entered or left.
//
// Paths use the platform's separator and root: entering appends one separator, the name and
// a separator (a trailing separator already there is not doubled); leaving cuts back to just
// after the previous separator, never shorter than the root, and the root itself stays.
// Both work in place on a buffer of a given capacity and never write past it.
#pragma once

#include <cstddef>

// Makes path name the sub-folder `name` of it, ending in a separator. False, with path
// unchanged, when the result (terminator included) would not fit in capacity bytes.
bool EnterFolderPath(char* path, std::size_t capacity, const char* name);
// Makes path name its parent folder, ending in a separator; the root stays the root.
void LeaveFolderPath(char* path);
