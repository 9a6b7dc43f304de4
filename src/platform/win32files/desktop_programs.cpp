// desktop_programs.cpp — programs of the Windows desktop the launcher hands work to.
#include "platform/platform.h"

namespace platform {

const char* FileExplorerProgram() {
  return "explorer";
}

}  // namespace platform
