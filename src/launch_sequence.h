#ifndef DPLAUNCH_LAUNCH_SEQUENCE_H
#define DPLAUNCH_LAUNCH_SEQUENCE_H

#include "platform/console_output.h"

// Starts the dpinst build that suits the running Windows from the package,
// waits for it and writes its exit codes. Every failure is written where it
// happens. Returns the tool's process exit code once that line is written,
// else the system error code of the failure that ended the run (8 for no
// memory, 122 for a current directory too long), for a build whose exit
// status follows the tool.
DWORD RunLaunchSequence(ConsoleOutput* output);

#endif
