#include "console_output.h"

#include <cstdarg>

void OpenConsoleOutput(ConsoleOutput* output) {
  output->used = 0;
  output->buffered = true;
  output->handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output->handle == INVALID_HANDLE_VALUE) {
    // Nothing to write to; every line is dropped, as write failures are.
    output->handle = nullptr;
    return;
  }
  if (output->handle == nullptr) {
    return;
  }
  // A failed query gives FILE_TYPE_UNKNOWN, which is buffered like a file.
  output->buffered = GetFileType(output->handle) != FILE_TYPE_CHAR;
}

void FlushConsoleOutput(ConsoleOutput* output) {
  DWORD offset = 0;
  while (output->handle != nullptr && offset < output->used) {
    DWORD written = 0;
    if (!WriteFile(output->handle, output->bytes + offset, output->used - offset, &written,
                   nullptr) ||
        written == 0) {
      // Write failures go unreported; the bytes are given up.
      break;
    }
    offset += written;
  }
  output->used = 0;
}

static void PutByte(ConsoleOutput* output, char byte) {
  if (output->used == kConsoleOutputBufferSize) {
    FlushConsoleOutput(output);
  }
  output->bytes[output->used] = byte;
  ++output->used;
}

static void PutCodeUnit(ConsoleOutput* output, wchar_t unit) {
  if (unit == L'\n') {
    PutByte(output, '\r');
    PutByte(output, '\n');
  } else if (static_cast<unsigned>(unit) <= 0xFFu) {
    PutByte(output, static_cast<char>(static_cast<unsigned char>(unit)));
  } else {
    PutByte(output, '?');
  }
}

static void PutWideString(ConsoleOutput* output, const wchar_t* text) {
  if (text == nullptr) {
    text = L"(null)";
  }
  for (; *text != L'\0'; ++text) {
    PutCodeUnit(output, *text);
  }
}

static void PutDigits(ConsoleOutput* output, DWORD value, DWORD base) {
  const char* const digits = "0123456789ABCDEF";
  char reversed[32];
  int count = 0;
  do {
    reversed[count] = digits[value % base];
    ++count;
    value /= base;
  } while (value != 0);
  while (count > 0) {
    --count;
    PutByte(output, reversed[count]);
  }
}

static void PutSignedDecimal(ConsoleOutput* output, int value) {
  DWORD magnitude = static_cast<DWORD>(value);
  if (value < 0) {
    PutByte(output, '-');
    // Unsigned negation keeps the most negative value exact.
    magnitude = 0u - magnitude;
  }
  PutDigits(output, magnitude, 10);
}

void WriteFormatted(ConsoleOutput* output, const wchar_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  for (const wchar_t* position = format; *position != L'\0'; ++position) {
    if (*position != L'%') {
      PutCodeUnit(output, *position);
      continue;
    }
    const wchar_t conversion = position[1];
    if (conversion == L's') {
      PutWideString(output, va_arg(arguments, const wchar_t*));
    } else if (conversion == L'X') {
      PutDigits(output, va_arg(arguments, DWORD), 16);
    } else if (conversion == L'd') {
      PutSignedDecimal(output, va_arg(arguments, int));
    } else if (conversion == L'%') {
      PutByte(output, '%');
    } else {
      // An unknown or cut-off conversion stands as written.
      PutByte(output, '%');
      continue;
    }
    ++position;
  }
  va_end(arguments);
  if (!output->buffered) {
    FlushConsoleOutput(output);
  }
}
