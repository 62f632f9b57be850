#include "failure_advice.h"

// Why a file that is there cannot be started, by the process creation's
// code; null where the code says nothing more that a person can act on.
static const char* DescribeStartFailure(DWORD code) {
  if (code == ERROR_BAD_EXE_FORMAT || code == ERROR_EXE_MACHINE_TYPE_MISMATCH) {
    return "It is no program, or one for another kind of machine.\n";
  }
  // ERROR_INVALID_EXE_SIGNATURE and ERROR_EXE_MARKED_INVALID side by side.
  if (code == ERROR_BAD_FORMAT || code - ERROR_INVALID_EXE_SIGNATURE <= 1 ||
      code == ERROR_INVALID_IMAGE_HASH || code == ERROR_FILE_CORRUPT) {
    return "The file is damaged: copy the driver package again.\n";
  }
  if (code == ERROR_ACCESS_DENIED) {
    return "Access to it is denied, perhaps by a security program.\n";
  }
  if (code == ERROR_ELEVATION_REQUIRED) {
    return "Right-click the launcher and choose \"Run as administrator\".\n";
  }
  return nullptr;
}

void WriteFailureAdvice(ConsoleOutput* output, LaunchOutcome outcome, const LaunchRecord* record) {
  const DWORD failures = record->failures;
  if ((failures & kFailedMemory) != 0) {
    WriteFormatted(output, "Too little memory: close other programs and try again.\n");
  }
  if ((failures & kFailedDirectoryLength) != 0) {
    WriteFormatted(output, "The current directory's path is too long: use a shorter one.\n");
  }
  if ((failures & kFailedStart) != 0) {
    const DWORD code = outcome.code;
    // Looked for in both places and found in neither: the path tried is
    // the one in the current directory.
    if (record->besideLauncher != nullptr &&
        (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) {
      WriteFormatted(output,
                     "%s is in neither the launcher's folder nor the current directory:\n"
                     "  %s\n  %s\n"
                     "Keep the launcher beside it, in the driver package's folder; extract a\n"
                     "ZIP file whole before running it.\n",
                     record->toolName, record->besideLauncher, record->toolPath);
    } else {
      WriteFormatted(output, "The launcher could not start\n  %s\n", record->toolPath);
      const char* cause = DescribeStartFailure(code);
      if (cause != nullptr) {
        WriteFormatted(output, cause);
      }
    }
  }
  // Either way the tool ran, and only its own log tells what it did.
  if ((failures & (kFailedWait | kFailedExitCode)) != 0) {
    WriteFormatted(output, "How %s ended is unknown: see DPINST.LOG in the Windows folder.\n",
                   record->toolName);
  }
}
