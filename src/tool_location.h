#ifndef DPLAUNCH_TOOL_LOCATION_H
#define DPLAUNCH_TOOL_LOCATION_H

#include "platform/windows_services.h"

// The folder of path, with its trailing backslash, as a count of its first
// characters; 0 when it names none.
DWORD MeasureFolderLength(const wchar_t* path);

// Looks for packagePath in the launcher's own folder, else in
// currentDirectory, and gives in *toolPath the full path to start: the one
// beside the launcher if it is a file there, else the current directory's,
// whether or not it exists, so that the process creation fails on that path
// itself. Nowhere else is looked at, so a package that lacks the tool never
// starts a same-named program found on PATH; nor is a current directory that
// is one of Windows' own folders, where the path beside the launcher is
// tried again in its place. Only a launcher path that cannot be read means
// the current directory alone, and then *toolPath is null where that is one
// of Windows' folders: there is no place to look in. False means no storage
// on the way, and then nothing is to be started. *besideLauncher gets the
// path beside the launcher where that was looked at and is no file, else
// null. Both paths live on heap, for the caller to release, also when the
// result is false. packagePath may name a file in a subfolder
// (x64\DPInst.exe), looked for below each place alike.
bool FindPackageTool(HANDLE heap, const wchar_t* currentDirectory, const wchar_t* packagePath,
                     wchar_t** toolPath, wchar_t** besideLauncher);

#endif
