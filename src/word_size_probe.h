#ifndef DPLAUNCH_WORD_SIZE_PROBE_H
#define DPLAUNCH_WORD_SIZE_PROBE_H

#include "platform/windows_services.h"

// 1 on 64-bit Windows, 0 on 32-bit Windows, also when this 32-bit program
// runs under WOW64.
int IsWindows64Bit();

// Calls GetSystemWow64DirectoryW, looked up at run time, with folder and
// its size, MAX_PATH, leaving the call's result in *result and its failure
// for GetLastError. False, with nothing called, where the kernel lacks the
// call.
bool CallGetSystemWow64Directory(WCHAR* folder, UINT* result);

#endif
