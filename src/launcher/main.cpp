// The program's entry: no arguments, environment or configuration are read.
#include "launcher/startup.h"

int main() {
  return RunLauncher();
}
