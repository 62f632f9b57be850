// The smallest console program, compiled and linked as the launcher is: the
// baseline against which the launcher's size is held.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

extern "C" [[noreturn]] void StartEmptyProcess() { ExitProcess(0); }
