// Ctrl+C, SIGTERM and SIGHUP while quorvanectl works on the keyboard: the
// first lets the sequence under way finish and starts nothing new, the
// second closes the current bracket at once, a third ends the process.
#pragma once

#include "device/device_link.h"

namespace cli {

void InstallInterruptHandlers();
device::StopRequest StopRequested();
// The first signal that asked to stop; 0 when none did.
int InterruptSignal();

}  // namespace cli
