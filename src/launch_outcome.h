#ifndef DPLAUNCH_LAUNCH_OUTCOME_H
#define DPLAUNCH_LAUNCH_OUTCOME_H

#include "platform/windows_services.h"

enum LaunchEnd {
  kLaunchFailed,   // code: the failure's system error code (8: no memory,
                   // 122: a current directory too long)
  kToolEnded,      // code: the tool's process exit code
  kToolEndUnknown  // the wait failed; code: what the exit-code query gave
};

// How a run ended, and the code that goes with it.
struct LaunchOutcome {
  LaunchEnd end;
  DWORD code;
};

#endif
