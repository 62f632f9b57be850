#ifndef DPLAUNCH_LAUNCH_SEQUENCE_H
#define DPLAUNCH_LAUNCH_SEQUENCE_H

#include "platform/console_output.h"

enum LaunchEnd {
  kLaunchFailed,   // code: the failure's system error code (8: no memory,
                   // 122: a current directory too long)
  kToolEnded,      // code: the tool's process exit code
  kToolEndUnknown  // the wait failed; code: what the exit-code query gave
};

struct LaunchOutcome {
  LaunchEnd end;
  DWORD code;
};

// Starts the dpinst build that suits the running Windows from the package,
// with its bare name and then, if not empty, a blank and arguments as its
// command line; waits for it and writes its exit codes. Every failure is
// written where it happens.
LaunchOutcome RunLaunchSequence(ConsoleOutput* output, const wchar_t* arguments);

#endif
