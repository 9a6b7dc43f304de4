// The Linux program's entry: the arguments are the command line's; the environment is read
// by the X connection (DISPLAY) and for the thumbnail cache's folder (XDG_CACHE_HOME, HOME),
// and no configuration at all.
#include <string>
#include <vector>

#include "launcher/startup.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunLauncher(arguments);
}
