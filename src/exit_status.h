#ifndef DPLAUNCH_EXIT_STATUS_H
#define DPLAUNCH_EXIT_STATUS_H

#include "launch_outcome.h"

enum ExitStatusRule {
  kExitStatusZero,      // 0 always; the lines carry the result
  kExitStatusTool,      // the tool's code, else the failure's
  kExitStatusInstaller  // 0, 3010 or 1603 from the tool's code, else the failure's
};

enum : DWORD {
  kInstallSucceeded = 0,
  kInstallNeedsRestart = 3010,  // ERROR_SUCCESS_REBOOT_REQUIRED
  kInstallFailed = 1603         // ERROR_INSTALL_FAILURE
};

// The installer tool's exit code, 0xWWXXYYZZ, in the convention that
// deployment tools read: a package not installed (WW's 0x80 bit, or XX, the
// count of such packages, not 0) or any WW bit but 0x40 (a crash code is no
// installer result) is a failure; else WW's 0x40 bit asks for a restart.
DWORD ReadInstallerExitCode(DWORD toolExitCode);

// The launcher's exit status under rule for a run that ended so.
DWORD SelectExitStatus(ExitStatusRule rule, LaunchOutcome outcome);

#endif
