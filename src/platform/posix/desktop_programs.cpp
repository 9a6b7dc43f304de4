// desktop_programs.cpp — programs of the Linux desktop the launcher hands work to.
#include "platform/platform.h"

namespace platform {

const char* FileExplorerProgram() {
  return "xdg-open";
}

}  // namespace platform
