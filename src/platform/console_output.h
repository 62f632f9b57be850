// Formatted text on standard output, every line feed as CR LF. A console gets
// each call's text at once as UTF-16, so it shows the system's own letters
// whatever its code page. Everything else gets the same bytes on every
// build, one per UTF-16 code unit (Latin-1, "?" beyond it): a character
// device at each call, a file or pipe buffered in 512 bytes until the buffer
// would overflow or is flushed.
#ifndef DPLAUNCH_PLATFORM_CONSOLE_OUTPUT_H
#define DPLAUNCH_PLATFORM_CONSOLE_OUTPUT_H

#include "windows_services.h"

enum { kConsoleOutputBufferSize = 512 };

enum ConsoleOutputKind {
  kOutputConsole,  // UTF-16, written at each call
  kOutputDevice,   // bytes, written at each call
  kOutputBuffered  // bytes, written when the buffer would overflow
};

struct ConsoleOutput {
  HANDLE handle;  // null when there is no standard output to write to
  ConsoleOutputKind kind;
  DWORD used;  // bytes, or UTF-16 units on a console
  char bytes[kConsoleOutputBufferSize];
  WCHAR units[kConsoleOutputBufferSize];
};

// Classifies standard output once; the launcher calls it at start-up.
void OpenConsoleOutput(ConsoleOutput* output);

// "%s" takes a wide string, "%X" a DWORD, "%d" an int, "%%" a per-cent sign.
void WriteFormatted(ConsoleOutput* output, const wchar_t* format, ...);

void FlushConsoleOutput(ConsoleOutput* output);

#endif
