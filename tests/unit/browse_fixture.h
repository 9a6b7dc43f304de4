// browse_fixture.h — a launcher test that browses a folder tree the test builds.
//
// The start directory and the browsed folder are the test's own temporary folder, and the
// entry table is allocated; helpers build files and folders, read the table back, and read a
// folder's names in the order the system returns them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "launcher_fixture.h"

class BrowseTest : public LauncherTest {
 protected:
  void SetUp() override;

  // Creates an empty file (and its parent folders) below the test folder.
  void MakeFile(const std::filesystem::path& relative);
  // Creates a folder (and its parents) below the test folder.
  void MakeFolder(const std::filesystem::path& relative);

  // Names of slots 1 … count.
  static std::vector<std::string> ListedNames();
  // The slot holding name, or 0.
  static int SlotOf(const std::string& name);
  // The names of folder in the order a listing gives them: NTFS's, from readdir sorted by
  // the names' order, or FindFirstFileA's own on Windows.
  static std::vector<std::string> ListingOrder(const std::filesystem::path& folder);
  // The process's working directory as the platform reports it.
  static std::string WorkingDirectory();

  // The start directory as the platform reports it (no trailing separator).
  std::string start_;
};
