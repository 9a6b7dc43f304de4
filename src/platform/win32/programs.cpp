// programs.cpp — other programs: started through the shell without waiting for them, and
// another program's window found by its title and moved.
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "platform/platform.h"
#include "platform/win32/win32_session.h"

namespace platform {

// Windows hands the parameter text over as it is, so the split is not needed here.
bool StartProgram(const char* file, const char* parameters, ParameterSplit) {
  if (file == nullptr || file[0] == '\0') return false;
  SHELLEXECUTEINFOA request{};
  request.cbSize = sizeof request;
  request.fMask = 0;  // no process handle: the program is never waited for
  request.hwnd = win32::DisplayWindowHandle();
  request.lpVerb = nullptr;  // the default verb: for a program, run it
  request.lpFile = file;
  request.lpParameters = parameters;
  request.lpDirectory = nullptr;  // the launcher's working directory
  request.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&request) != 0;
}

bool MoveWindowByTitle(const char* title, int left, int top, int width, int height) {
  if (title == nullptr) return false;
  const HWND window = FindWindowA(nullptr, title);
  if (window == nullptr) return false;
  MoveWindow(window, left, top, width, height, TRUE);
  return true;
}

}  // namespace platform
