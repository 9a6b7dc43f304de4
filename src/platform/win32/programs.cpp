// programs.cpp — other programs: started through the shell without waiting for them, and
// another program's window found by its title and moved.
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "platform/platform.h"
#include "platform/win32/win32_session.h"
#include "platform/win32files/wide_text.h"

namespace platform {

// Windows hands the parameter text over as it is, so the split is not needed here.
bool StartProgram(const char* file, const char* parameters, ParameterSplit) {
  if (file == nullptr || file[0] == '\0') return false;
  // UTF-8 inside the program: a file or folder named in any script reaches the program whole.
  const std::wstring wideFile = win32files::WideFromUtf8(file);
  const std::wstring wideParameters = win32files::WideFromUtf8(parameters);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  request.fMask = 0;  // no process handle: the program is never waited for
  request.hwnd = win32::DisplayWindowHandle();
  request.lpVerb = nullptr;  // the default verb: for a program, run it
  request.lpFile = wideFile.c_str();
  request.lpParameters = parameters == nullptr ? nullptr : wideParameters.c_str();
  request.lpDirectory = nullptr;  // the launcher's working directory
  request.nShow = SW_SHOWNORMAL;
  const bool started = ShellExecuteExW(&request) != 0;
  // No handle was asked for, so none should come; one that came all the same is not kept open
  // for the rest of the run.
  if (request.hProcess != nullptr) CloseHandle(request.hProcess);
  return started;
}

bool MoveWindowByTitle(const char* title, int left, int top, int width, int height) {
  if (title == nullptr) return false;
  const HWND window = FindWindowA(nullptr, title);
  if (window == nullptr) return false;
  MoveWindow(window, left, top, width, height, TRUE);
  return true;
}

}  // namespace platform
