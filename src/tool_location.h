#ifndef DPLAUNCH_TOOL_LOCATION_H
#define DPLAUNCH_TOOL_LOCATION_H

#include "platform/windows_services.h"

// The folder of path, with its trailing backslash, as a count of its first
// characters; 0 when it names none.
DWORD MeasureFolderLength(const wchar_t* path);

// The full path of packagePath in the launcher's own folder if it is a file
// there, else in currentDirectory, whether or not it exists: the process
// creation then fails on that path itself. Nowhere else is looked at, so a
// package that lacks the tool never starts a same-named program found on
// PATH or in the system folders. Only a launcher path that cannot be read
// means the current directory alone. The path lives on heap and is released
// by the caller; null means no storage on the way, and then nothing is to be
// started. *besideLauncher gets the path beside the launcher where that was
// looked at and is no file, else null; it too lives on heap, for the caller
// to release, also when the result is null. packagePath may name a file in a
// subfolder (x64\DPInst.exe), looked for below each place alike.
wchar_t* FindPackageTool(HANDLE heap, const wchar_t* currentDirectory, const wchar_t* packagePath,
                         wchar_t** besideLauncher);

#endif
