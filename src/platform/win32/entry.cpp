// entry.cpp — the Windows program's GUI entry point and the platform's start.
//
// The entry's arguments (module instance, command line, show state) are not read: the program
// reads no command line, environment or configuration.
#include <windows.h>

#include "launcher/startup.h"
#include "platform/platform.h"

namespace platform {

bool StartPlatform(char* reason, std::size_t capacity) {
  // A Windows session always has a desktop to open the window on.
  if (capacity > 0) reason[0] = '\0';
  return true;
}

}  // namespace platform

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return RunLauncher();
}
