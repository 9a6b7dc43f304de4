// console_text.cpp — the command line's answers on the standard streams.
#include <cstdio>

#include "platform/platform.h"

namespace platform {

void ShowCommandLineText(const char* text, bool error) {
  std::FILE* stream = error ? stderr : stdout;
  std::fputs(text, stream);
  std::fflush(stream);
}

}  // namespace platform
