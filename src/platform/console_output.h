// Formatted text on standard output with the same bytes on every build: wide
// text goes out one byte per UTF-16 code unit (Latin-1, "?" beyond it) and
// every line feed as CR LF. A console gets each call's text at once; a file or
// pipe is buffered in 512 bytes until the buffer would overflow or is flushed.
#ifndef DPLAUNCH_PLATFORM_CONSOLE_OUTPUT_H
#define DPLAUNCH_PLATFORM_CONSOLE_OUTPUT_H

#include "windows_services.h"

enum { kConsoleOutputBufferSize = 512 };

struct ConsoleOutput {
  HANDLE handle;  // null when there is no standard output to write to
  bool buffered;
  DWORD used;
  char bytes[kConsoleOutputBufferSize];
};

// Classifies standard output once; the launcher calls it at start-up.
void OpenConsoleOutput(ConsoleOutput* output);

// "%s" takes a wide string, "%X" a DWORD, "%d" an int, "%%" a per-cent sign.
void WriteFormatted(ConsoleOutput* output, const wchar_t* format, ...);

void FlushConsoleOutput(ConsoleOutput* output);

#endif
