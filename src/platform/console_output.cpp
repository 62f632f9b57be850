#include "console_output.h"

#include <cstdarg>

void OpenConsoleOutput(ConsoleOutput* output, FileText fileText) {
  output->used = 0;
  output->fileText = fileText;
  output->pendingHigh = 0;
  output->kind = kOutputBuffered;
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
  if (GetFileType(output->handle) != FILE_TYPE_CHAR) {
    return;
  }
  // NUL and serial ports are character devices too; only a console has a
  // mode, and only a console takes UTF-16.
  DWORD mode = 0;
  output->kind = GetConsoleMode(output->handle, &mode) ? kOutputConsole : kOutputDevice;
}

void FlushConsoleOutput(ConsoleOutput* output) {
  DWORD offset = 0;
  while (output->handle != nullptr && offset < output->used) {
    DWORD written = 0;
    const DWORD left = output->used - offset;
    const BOOL wrote =
        output->kind == kOutputConsole
            ? WriteConsoleW(output->handle, output->units + offset, left, &written, nullptr)
            : WriteFile(output->handle, output->bytes + offset, left, &written, nullptr);
    if (!wrote || written == 0) {
      // Write failures go unreported; what is left is given up.
      break;
    }
    offset += written;
  }
  output->used = 0;
}

static void PutByte(ConsoleOutput* output, DWORD value) {
  if (output->used == kConsoleOutputBufferSize) {
    FlushConsoleOutput(output);
  }
  output->bytes[output->used] = static_cast<char>(static_cast<unsigned char>(value));
  ++output->used;
}

static void PutLetterAsUtf8(ConsoleOutput* output, DWORD letter) {
  if (letter < 0x80u) {
    PutByte(output, letter);
    return;
  }
  if (letter < 0x800u) {
    PutByte(output, 0xC0u | letter >> 6);
  } else {
    if (letter < 0x10000u) {
      PutByte(output, 0xE0u | letter >> 12);
    } else {
      PutByte(output, 0xF0u | letter >> 18);
      PutByte(output, 0x80u | (letter >> 12 & 0x3Fu));
    }
    PutByte(output, 0x80u | (letter >> 6 & 0x3Fu));
  }
  PutByte(output, 0x80u | (letter & 0x3Fu));
}

const DWORD kReplacementCharacter = 0xFFFDu;

// A surrogate pair is the one letter it stands for; a half without the
// other is no letter, and stands as U+FFFD.
static void PutUnitAsUtf8(ConsoleOutput* output, wchar_t unit) {
  const DWORD value = static_cast<DWORD>(unit);
  const bool high = value >= 0xD800u && value <= 0xDBFFu;
  const bool low = value >= 0xDC00u && value <= 0xDFFFu;
  const DWORD pending = static_cast<DWORD>(output->pendingHigh);
  output->pendingHigh = 0;
  if (pending != 0 && low) {
    PutLetterAsUtf8(output, 0x10000u + ((pending - 0xD800u) << 10) + (value - 0xDC00u));
    return;
  }
  if (pending != 0) {
    PutLetterAsUtf8(output, kReplacementCharacter);
  }
  if (high) {
    output->pendingHigh = unit;
    return;
  }
  PutLetterAsUtf8(output, low ? kReplacementCharacter : value);
}

// The end of a call's text: a first half still waiting is lone.
static void EndText(ConsoleOutput* output) {
  if (output->pendingHigh != 0) {
    output->pendingHigh = 0;
    PutLetterAsUtf8(output, kReplacementCharacter);
  }
}

// One UTF-16 unit as it stands on a console; elsewhere in the file text,
// with no code page consulted: UTF-8, or one byte, Latin-1 as is and "?"
// beyond.
static void PutUnit(ConsoleOutput* output, wchar_t unit) {
  if (output->kind != kOutputConsole && output->fileText == kFileTextUtf8) {
    PutUnitAsUtf8(output, unit);
    return;
  }
  if (output->used == kConsoleOutputBufferSize) {
    FlushConsoleOutput(output);
  }
  if (output->kind == kOutputConsole) {
    output->units[output->used] = unit;
  } else if (static_cast<unsigned>(unit) <= 0xFFu) {
    output->bytes[output->used] = static_cast<char>(static_cast<unsigned char>(unit));
  } else {
    output->bytes[output->used] = '?';
  }
  ++output->used;
}

static void PutTextUnit(ConsoleOutput* output, wchar_t unit) {
  if (unit == L'\n') {
    PutUnit(output, L'\r');
  }
  PutUnit(output, unit);
}

static void PutWideString(ConsoleOutput* output, const wchar_t* text) {
  if (text == nullptr) {
    text = L"(null)";
  }
  for (; *text != L'\0'; ++text) {
    PutTextUnit(output, *text);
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
    PutUnit(output, static_cast<wchar_t>(reversed[count]));
  }
}

static void PutSignedDecimal(ConsoleOutput* output, int value) {
  DWORD magnitude = static_cast<DWORD>(value);
  if (value < 0) {
    PutUnit(output, L'-');
    // Unsigned negation keeps the most negative value exact.
    magnitude = 0u - magnitude;
  }
  PutDigits(output, magnitude, 10);
}

void WriteFormatted(ConsoleOutput* output, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  for (const char* position = format; *position != '\0'; ++position) {
    if (*position != '%') {
      PutTextUnit(output, static_cast<wchar_t>(static_cast<unsigned char>(*position)));
      continue;
    }
    const char conversion = position[1];
    if (conversion == 's') {
      PutWideString(output, va_arg(arguments, const wchar_t*));
    } else if (conversion == 'X') {
      PutDigits(output, va_arg(arguments, DWORD), 16);
    } else if (conversion == 'd') {
      PutSignedDecimal(output, va_arg(arguments, int));
    } else if (conversion == '%') {
      PutUnit(output, L'%');
    } else {
      // An unknown or cut-off conversion stands as written.
      PutUnit(output, L'%');
      continue;
    }
    ++position;
  }
  va_end(arguments);
  EndText(output);
  if (output->kind != kOutputBuffered) {
    FlushConsoleOutput(output);
  }
}
