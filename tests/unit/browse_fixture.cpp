/*
 * Gives each browse test a launcher state whose start directory and current folder are the
 * process's working directory, an allocated entry table, and helpers that build files below
 * folder_ and read the table back. The table is read from slot 1 through entryTable.count, so 0 is
 * never a slot and SlotOf can return it for a name that is not listed. ListingOrder reads a folder
 * with the system's own calls, so a test can compare that order with the launcher's.
 */
#include "browse_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#endif

#include <algorithm>
#include <fstream>

#include "browse/entry_table.h"
#include "platform/name_order.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

void BrowseTest::SetUp() {
  LauncherTest::SetUp();
  AllocateEntryTable();
  // LauncherTest::SetUp runs first, so this reads whatever directory it leaves current; snprintf
  // cuts the copies to the fields' sizes.
  start_ = WorkingDirectory();
  std::snprintf(launcherState.startDirectory, sizeof launcherState.startDirectory, "%s",
                start_.c_str());
  std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s",
                start_.c_str());
  launcherState.selectedEntry = 1;
  launcherState.listShown = 1;
}

void BrowseTest::MakeFile(const std::filesystem::path& relative) {
  const std::filesystem::path path = folder_ / relative;
  std::filesystem::create_directories(path.parent_path());
  // The file holds one byte, 'x', and the temporary stream closes it at the end of the statement.
  std::ofstream(path).put('x');
}

void BrowseTest::MakeFolder(const std::filesystem::path& relative) {
  std::filesystem::create_directories(folder_ / relative);
}

std::vector<std::string> BrowseTest::ListedNames() {
  std::vector<std::string> names;
  for (int slot = 1; slot <= entryTable.count; ++slot) names.emplace_back(entryTable.names[slot]);
  return names;
}

int BrowseTest::SlotOf(const std::string& name) {
  for (int slot = 1; slot <= entryTable.count; ++slot) {
    if (name == entryTable.names[slot]) return slot;
  }
  return 0;
}

// Read with the system's own calls, not the launcher's, so the two can be compared.
std::vector<std::string> BrowseTest::ListingOrder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
#ifdef _WIN32
  WIN32_FIND_DATAA found{};
  // The first match is already in found when the search opens, hence a do-while rather than a
  // while.
  const HANDLE search = FindFirstFileA((folder / "*.*").string().c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
#else
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return names;
  while (const dirent* entry = readdir(directory)) names.emplace_back(entry->d_name);
  closedir(directory);
  // readdir's order depends on the file system, so it is sorted by the launcher's name order; the
  // Windows branch keeps the search's own order.
  std::sort(names.begin(), names.end(), platform::ListsBefore);
#endif
  return names;
}

std::string BrowseTest::WorkingDirectory() {
  char path[kFolderPathCapacity];
  platform::GetWorkingDirectory(path, sizeof path);
  return path;
}
