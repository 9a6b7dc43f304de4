// window_procedure.h — what the display window's messages do to the launcher.
//
// The backend takes one message at a time (platform::TakeWindowMessage); this procedure
// applies it: the close message asks the loop to end, activation changes are kept, and a
// window whose contents were lost gets the current frame again.
#pragma once

#include "platform/platform.h"

void DisplayWindowProc(const platform::WindowMessage& message);
