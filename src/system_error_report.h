#ifndef DPLAUNCH_SYSTEM_ERROR_REPORT_H
#define DPLAUNCH_SYSTEM_ERROR_REPORT_H

#include "platform/console_output.h"

// Writes "ERROR: <label>: 0x<code>: <system text>" for the calling thread's
// last-error code. Call it straight after the failed call, before any other.
// Returns that code, which no later call can read back.
DWORD ReportSystemError(ConsoleOutput* output, const wchar_t* label);

#endif
