#ifndef DPLAUNCH_LAUNCH_RECORD_H
#define DPLAUNCH_LAUNCH_RECORD_H

#include "platform/windows_services.h"

// The steps that failed in a run, a bit each. A failed query of the current
// directory is none of them: its system text is all there is to say.
enum : DWORD {
  kFailedMemory = 1,           // no storage: nothing was started
  kFailedDirectoryLength = 2,  // too long for the platform: nothing was started
  kFailedStart = 4,            // the process creation failed with the outcome's code
  kFailedWait = 8,             // the tool was started and may still run
  kFailedExitCode = 16         // the tool's exit code could not be read
};

// What a run looked for and tried, for a person who has to act on a
// failure; kept until the launcher ends, when ReleaseLaunchRecord gives the
// paths back to the heap.
struct LaunchRecord {
  DWORD failures;
  HANDLE heap;
  const wchar_t* packagePath;  // the path of the build the word-size probe chose
  // The tool's path beside the launcher where it was looked for and was not
  // a file; null where it was one, or where the launcher's folder is unknown.
  wchar_t* besideLauncher;
  // What was started or tried; null before the look-up, and where there was
  // no place to look in.
  wchar_t* toolPath;
  WCHAR currentDirectory[MAX_PATH];  // the sequence's buffer for its query
};

#endif
