// entry.cpp — the Windows program's GUI entry point and the platform's start.
//
// The command line is read in its wide form, so that a folder named outside the ANSI code
// page (dropped onto the .exe, or in a shortcut) arrives whole; the launcher gets it as UTF-8.
// The entry's other arguments (module instance, show state) are not read, nor is the
// environment (the thumbnail cache's folder comes from the known-folder API).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "launcher/startup.h"
#include "platform/platform.h"
#include "platform/win32files/wide_text.h"

namespace platform {

bool StartPlatform(char* reason, std::size_t capacity) {
  // A Windows session always has a desktop to open the window on.
  if (capacity > 0) reason[0] = '\0';
  return true;
}

}  // namespace platform

namespace {

// The arguments after the program's name, split by the system's own rules (quotes, spaces,
// backslashes before quotes).
std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (list == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    std::string argument = platform::win32files::Utf8FromWide(list[i]);
    // A quoted folder ending in a backslash ("D:\") comes out of those rules with the
    // backslash taken as an escape and the quote kept. No Windows name holds a quote, so the
    // quote can only be that backslash.
    if (!argument.empty() && argument.back() == '"') argument.back() = '\\';
    arguments.push_back(std::move(argument));
  }
  LocalFree(list);
  return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return RunLauncher(CommandLineArguments());
}
