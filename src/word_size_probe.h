#ifndef DPLAUNCH_WORD_SIZE_PROBE_H
#define DPLAUNCH_WORD_SIZE_PROBE_H

#include "platform/windows_services.h"

// Whether the running Windows is 64-bit: 1 there, this 32-bit program
// running under WOW64 included, and 0 on 32-bit Windows.
int IsWindows64Bit();

// Calls GetSystemWow64DirectoryW, looked up at run time, with folder and
// its size, MAX_PATH, leaving the call's result in *result and its failure
// for GetLastError. False, with nothing called, where the kernel lacks the
// call.
bool CallGetSystemWow64Directory(WCHAR* folder, UINT* result);

#endif
