#include "exit_status.h"

DWORD ReadInstallerExitCode(DWORD toolExitCode) {
  const DWORD flags = toolExitCode >> 24;
  const DWORD notInstalled = (toolExitCode >> 16) & 0xFFu;
  if (notInstalled != 0 || (flags & ~0x40u) != 0) {
    return kInstallFailed;
  }
  return (flags & 0x40u) != 0 ? kInstallNeedsRestart : kInstallSucceeded;
}

DWORD SelectExitStatus(ExitStatusRule rule, LaunchOutcome outcome) {
  if (rule == kExitStatusZero) {
    return 0;
  }
  if (rule == kExitStatusInstaller) {
    if (outcome.end == kToolEnded) {
      return ReadInstallerExitCode(outcome.code);
    }
    // The code read while the tool may still run is no result of it: a
    // deployment tool must not take it for a finished install.
    if (outcome.end == kToolEndUnknown) {
      return kInstallFailed;
    }
  }
  return outcome.code;
}
