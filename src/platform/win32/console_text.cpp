// console_text.cpp — the command line's answers from a program that has no console of its own.
//
// A GUI program is given no console. Its output goes, in this order, to a redirected standard
// stream (a file or a pipe: `tundralux.exe --version > v.txt`, a test harness), to the console
// of the program that started it (cmd, PowerShell), or, started from Explorer or a shortcut,
// into a message box.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32files/wide_text.h"

namespace platform {

namespace {

bool WriteToConsole(HANDLE console, const std::wstring& text) {
  DWORD written = 0;
  return WriteConsoleW(console, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr) !=
         0;
}

}  // namespace

void ShowCommandLineText(const char* text, bool error) {
  const std::string bytes = text;
  const std::wstring wide = win32files::WideFromUtf8(text);
  const HANDLE stream = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  const DWORD type =
      stream == nullptr || stream == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(stream);
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
    DWORD written = 0;
    WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return;
  }
  if (type == FILE_TYPE_CHAR && WriteToConsole(stream, wide)) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const bool shown = console != INVALID_HANDLE_VALUE && WriteToConsole(console, wide);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    if (shown) return;
  }
  std::wstring boxText = wide;
  while (!boxText.empty() && boxText.back() == L'\n') boxText.pop_back();
  MessageBoxW(nullptr, boxText.c_str(), L"Tundralux",
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace platform
