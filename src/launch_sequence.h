#ifndef DPLAUNCH_LAUNCH_SEQUENCE_H
#define DPLAUNCH_LAUNCH_SEQUENCE_H

#include "platform/console_output.h"

// Starts the dpinst build that suits the running Windows in the current
// directory, waits for it and writes its exit codes. Every failure is
// written, none is returned: the launcher's own status never carries one.
void RunLaunchSequence(ConsoleOutput* output);

#endif
