#include "failure_advice.h"

#include "platform/code_section_text.h"
#include "tool_location.h"

// The step for a package that lacks its tool or holds a broken one.
static const char* const kGetPackageAgain = "Download or extract the whole driver package again.\n";

// Beside the code, where the image has room for it and the data has none.
static const char kOpenedInsideZipFile[] DPLAUNCH_CODE_SECTION_TEXT =
    "The launcher was opened inside a ZIP file, without the rest of the package.\n"
    "Extract all of the ZIP file, then run the launcher from the extracted folder.\n";

// Why a file that is there cannot be started, by the process creation's
// code; null where the code says nothing more that a person can act on.
// *fromPackage tells whether the package's own file is at fault.
static const char* DescribeStartFailure(DWORD code, bool* fromPackage) {
  *fromPackage = true;
  if (code == ERROR_BAD_EXE_FORMAT || code == ERROR_EXE_MACHINE_TYPE_MISMATCH) {
    return "It is no program, or one for another kind of machine.\n";
  }
  // ERROR_INVALID_EXE_SIGNATURE and ERROR_EXE_MARKED_INVALID side by side.
  if (code == ERROR_BAD_FORMAT || code - ERROR_INVALID_EXE_SIGNATURE <= 1 ||
      code == ERROR_INVALID_IMAGE_HASH || code == ERROR_FILE_CORRUPT) {
    return "The file is damaged.\n";
  }
  *fromPackage = false;
  if (code == ERROR_ACCESS_DENIED) {
    return "Access to it is denied, perhaps by a security program.\n";
  }
  if (code == ERROR_ELEVATION_REQUIRED) {
    return "Right-click the launcher and choose \"Run as administrator\".\n";
  }
  return nullptr;
}

// Whether path's first length characters name the same as other's, letter
// case aside, as Explorer compares paths; a length of -1 takes both whole.
static bool IsSamePath(const wchar_t* path, const wchar_t* other, int length) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, path, length, other, length) ==
         CSTR_EQUAL;
}

// Whether the folder of path, a file's, lies below the user's temporary
// folder: Explorer runs a program opened inside a ZIP file from a folder of
// its own there, alone.
static bool IsBelowTemporaryFolder(const wchar_t* path) {
  WCHAR temporary[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  // With no temporary folder to tell by, the launcher claims no ZIP file.
  if (length == 0 || length > MAX_PATH) {
    return false;
  }
  if (temporary[length - 1] == L'\\') {
    --length;
  }
  // Below it, not the temporary folder itself: the file's folder ends past
  // the backslash that follows the temporary folder's name.
  return MeasureFolder(path) > length + 1 && path[length] == L'\\' &&
         IsSamePath(path, temporary, static_cast<int>(length));
}

// For a tool looked for beside the launcher and in the current directory
// and found in neither: what to do depends on where the launcher is.
static void WriteMissingToolAdvice(ConsoleOutput* output, const LaunchRecord* record) {
  const wchar_t* beside = record->besideLauncher;
  if (IsBelowTemporaryFolder(beside)) {
    WriteFormatted(output, kOpenedInsideZipFile);
  } else if (IsSamePath(beside, record->toolPath, -1)) {
    // Run in its own folder: the package lacks the tool.
    WriteFormatted(output,
                   "The driver package is incomplete: its installer for this Windows is missing:\n"
                   "  %s\n",
                   beside);
    WriteFormatted(output, kGetPackageAgain);
  } else {
    WriteFormatted(output,
                   "%s is in neither the launcher's folder nor the current directory:\n"
                   "  %s\n  %s\n"
                   "Run the launcher from the driver package's folder, beside the tool.\n",
                   record->toolName, beside, record->toolPath);
  }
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
      WriteMissingToolAdvice(output, record);
    } else {
      WriteFormatted(output, "%s could not be started:\n  %s\n", record->toolName,
                     record->toolPath);
      bool fromPackage = false;
      const char* cause = DescribeStartFailure(code, &fromPackage);
      if (cause != nullptr) {
        WriteFormatted(output, cause);
      }
      if (fromPackage) {
        WriteFormatted(output, kGetPackageAgain);
      }
    }
  }
  // Either way the tool ran, and only its own log tells what it did.
  if ((failures & (kFailedWait | kFailedExitCode)) != 0) {
    WriteFormatted(output, "How %s ended is unknown: see DPINST.LOG in the Windows folder.\n",
                   record->toolName);
  }
}
