// Formatted text on standard output, every line feed as CR LF. A console gets
// each call's text at once as UTF-16, so it shows the system's own letters
// whatever its code page. Everything else gets the same bytes on every
// Windows, in the build's file text: one byte per UTF-16 code unit
// (Latin-1, "?" beyond it), or UTF-8, which loses no letter. A character
// device gets them at each call, a file or pipe buffered in 512 bytes until
// the buffer would overflow or is flushed.
#ifndef DPLAUNCH_PLATFORM_CONSOLE_OUTPUT_H
#define DPLAUNCH_PLATFORM_CONSOLE_OUTPUT_H

#include "windows_services.h"

enum { kConsoleOutputBufferSize = 512 };

enum FileText {
  kFileTextLatin1,  // a byte per UTF-16 unit: up to U+00FF as is, "?" beyond
  kFileTextUtf8     // UTF-8 without a byte-order mark; a lone surrogate as U+FFFD
};

enum ConsoleOutputKind {
  kOutputConsole,  // UTF-16, written at each call
  kOutputDevice,   // bytes, written at each call
  kOutputBuffered  // bytes, written when the buffer would overflow
};

struct ConsoleOutput {
  HANDLE handle;  // null when there is no standard output to write to
  ConsoleOutputKind kind;
  FileText fileText;    // what every output but a console gets
  wchar_t pendingHigh;  // in UTF-8, a pair's first half until its second comes
  DWORD used;           // bytes, or UTF-16 units on a console
  char bytes[kConsoleOutputBufferSize];
  WCHAR units[kConsoleOutputBufferSize];
};

// Classifies standard output once; the launcher calls it at start-up.
void OpenConsoleOutput(ConsoleOutput* output, FileText fileText);

// The format is the launcher's own text, a byte a letter (Latin-1), half
// the size of a wide one; "%s" takes a wide string, "%X" a DWORD, "%d" an
// int, "%%" a per-cent sign.
void WriteFormatted(ConsoleOutput* output, const char* format, ...);

void FlushConsoleOutput(ConsoleOutput* output);

#endif
