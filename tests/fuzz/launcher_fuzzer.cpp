// Feeds arbitrary input to the two pieces of the launcher that take text of
// any shape: the output formatter and the bounded copy. Each result is
// checked against the rules it must follow, written out here on their own
// (the numbers by snprintf) rather than taken from the code; a mismatch
// aborts, which the fuzzer reports with the input.
//
// Input: byte 0 chooses the piece (even: formatter, odd: copy).
//   formatter: byte 1, bits 0-2 the kind of standard output (its value
//     modulo 5: console, character device, disk file, pipe, unknown), bits
//     3-4 the most that one write takes (no limit, 1, 5 or 200), bit 5 the
//     file text (0: a byte per unit, 1: UTF-8). Then
//     UTF-16LE units, read as calls: a format up to a U+0000, each unit
//     taken by its low byte, as the format is a byte a letter (a unit whose
//     low byte is 0 is left out), then for each
//     of its first four conversions an argument: for "%s" the units up to
//     the next U+0000, for "%X" and "%d" the next two units as a 32-bit
//     value. A fifth conversion ends the format before it.
//   copy: bytes 1-4 capacity, 5-8 maximum (both little-endian); byte 9
//     bit 0: an out-count is given, bit 1: the source is terminated; then
//     the source's UTF-16LE units.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_kernel.h"
#include "platform/console_output.h"
#include "wide_string_copy.h"

namespace {

const wchar_t kUntouched = static_cast<wchar_t>(0xABCD);
const DWORD kUntouchedCount = 0xC0FFEE;
const std::size_t kBufferSize = 512;
const int kMostArguments = 4;

[[noreturn]] void Mismatch(const char* what) {
  std::fprintf(stderr, "oracle mismatch: %s\n", what);
  std::abort();
}

std::uint32_t ReadWord(const std::uint8_t* data) {
  return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
         static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

std::vector<std::uint16_t> ReadUnits(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint16_t> units;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    units.push_back(static_cast<std::uint16_t>(data[i] | data[i + 1] << 8));
  }
  return units;
}

// One byte per UTF-16 unit: up to U+00FF that byte, anything else "?".
std::string ApplyByteRule(const std::u16string& units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes += unit <= 0xFF ? static_cast<char>(unit) : '?';
  }
  return bytes;
}

void AppendUtf8(std::string* bytes, std::uint32_t letter) {
  if (letter < 0x80) {
    *bytes += static_cast<char>(letter);
  } else if (letter < 0x800) {
    *bytes += static_cast<char>(0xC0 | letter >> 6);
    *bytes += static_cast<char>(0x80 | (letter & 0x3F));
  } else if (letter < 0x10000) {
    *bytes += static_cast<char>(0xE0 | letter >> 12);
    *bytes += static_cast<char>(0x80 | (letter >> 6 & 0x3F));
    *bytes += static_cast<char>(0x80 | (letter & 0x3F));
  } else {
    *bytes += static_cast<char>(0xF0 | letter >> 18);
    *bytes += static_cast<char>(0x80 | (letter >> 12 & 0x3F));
    *bytes += static_cast<char>(0x80 | (letter >> 6 & 0x3F));
    *bytes += static_cast<char>(0x80 | (letter & 0x3F));
  }
}

// UTF-8: a high half followed by a low half is the letter they stand for;
// any other half, also one at the end of the text, U+FFFD.
std::string ApplyUtf8Rule(const std::u16string& units) {
  std::string bytes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(&bytes, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(&bytes, 0xFFFD);
    } else {
      AppendUtf8(&bytes, unit);
    }
  }
  return bytes;
}

// Text as it goes out: each line feed as CR LF.
void AppendText(std::u16string* shown, const std::vector<std::uint16_t>& units) {
  for (std::uint16_t unit : units) {
    if (unit == 0x0A) {
      shown->push_back(u'\r');
    }
    shown->push_back(static_cast<char16_t>(unit));
  }
}

void AppendAscii(std::u16string* shown, const char* text) {
  for (; *text != '\0'; ++text) {
    shown->push_back(static_cast<char16_t>(*text));
  }
}

// Wide storage of exactly the text's size, terminator included, so the
// sanitizers see a read past it.
wchar_t* MakeStorage(const std::vector<std::uint16_t>& units) {
  wchar_t* storage = static_cast<wchar_t*>(std::malloc((units.size() + 1) * sizeof(wchar_t)));
  for (std::size_t i = 0; i < units.size(); ++i) {
    storage[i] = static_cast<wchar_t>(units[i]);
  }
  storage[units.size()] = L'\0';
  return storage;
}

struct Argument {
  wchar_t conversion;  // 's', 'X' or 'd'
  wchar_t* text;
  std::uint32_t value;
};

// Calls WriteFormatted with each argument as the type its conversion takes.
template <int Depth, typename... Taken>
void WriteWithArguments(ConsoleOutput* output, const char* format,
                        const std::vector<Argument>& arguments, Taken... taken) {
  if constexpr (Depth == kMostArguments) {
    WriteFormatted(output, format, taken...);
  } else {
    if (arguments.size() == static_cast<std::size_t>(Depth)) {
      WriteFormatted(output, format, taken...);
      return;
    }
    const Argument& next = arguments[static_cast<std::size_t>(Depth)];
    if (next.conversion == L's') {
      WriteWithArguments<Depth + 1>(output, format, arguments, taken...,
                                    static_cast<const wchar_t*>(next.text));
    } else if (next.conversion == L'X') {
      WriteWithArguments<Depth + 1>(output, format, arguments, taken...,
                                    static_cast<DWORD>(next.value));
    } else {
      WriteWithArguments<Depth + 1>(output, format, arguments, taken...,
                                    static_cast<int>(static_cast<std::int32_t>(next.value)));
    }
  }
}

// Reads units[*position...] up to a U+0000 or the end, and steps past it.
std::vector<std::uint16_t> ReadPiece(const std::vector<std::uint16_t>& units,
                                     std::size_t* position) {
  std::vector<std::uint16_t> piece;
  while (*position < units.size() && units[*position] != 0) {
    piece.push_back(units[*position]);
    ++*position;
  }
  ++*position;
  return piece;
}

std::uint32_t ReadValue(const std::vector<std::uint16_t>& units, std::size_t* position) {
  std::uint32_t value = 0;
  for (int half = 0; half < 2; ++half) {
    if (*position < units.size()) {
      value |= static_cast<std::uint32_t>(units[*position]) << (16 * half);
    }
    ++*position;
  }
  return value;
}

// One call read from the input: its format, its arguments, and the text the
// rules say it writes.
struct Call {
  std::vector<std::uint16_t> format;
  std::vector<Argument> arguments;
  std::u16string expected;
};

Call ReadCall(const std::vector<std::uint16_t>& units, std::size_t* position) {
  Call call;
  std::vector<std::uint16_t> format;
  for (std::uint16_t unit : ReadPiece(units, position)) {
    if ((unit & 0xFF) != 0) {
      format.push_back(static_cast<std::uint16_t>(unit & 0xFF));
    }
  }
  for (std::size_t i = 0; i < format.size(); ++i) {
    const std::uint16_t unit = format[i];
    if (unit != u'%') {
      call.format.push_back(unit);
      AppendText(&call.expected, {unit});
      continue;
    }
    const std::uint16_t conversion = i + 1 < format.size() ? format[i + 1] : 0;
    const bool takesArgument = conversion == u's' || conversion == u'X' || conversion == u'd';
    if (takesArgument && call.arguments.size() == kMostArguments) {
      break;
    }
    call.format.push_back(unit);
    if (!takesArgument && conversion != u'%') {
      // Not a conversion: the per-cent sign stands, and what follows is text.
      call.expected.push_back(u'%');
      continue;
    }
    call.format.push_back(conversion);
    ++i;
    char number[16];
    if (conversion == u'%') {
      call.expected.push_back(u'%');
    } else if (conversion == u's') {
      const std::vector<std::uint16_t> text = ReadPiece(units, position);
      call.arguments.push_back({L's', MakeStorage(text), 0});
      AppendText(&call.expected, text);
    } else {
      const std::uint32_t value = ReadValue(units, position);
      call.arguments.push_back({static_cast<wchar_t>(conversion), nullptr, value});
      if (conversion == u'X') {
        std::snprintf(number, sizeof(number), "%X", static_cast<unsigned>(value));
      } else {
        std::snprintf(number, sizeof(number), "%d", static_cast<int>(value));
      }
      AppendAscii(&call.expected, number);
    }
  }
  return call;
}

// Checks what the fake has been given so far against what the kind of
// output should have been given: a console and a device the text of every
// call, at once; a buffered kind nothing but full 512-byte buffers until the
// end.
// bytes is what the rules make of each call's text, in the file text, for
// every output but a console; each call's text is whole, so a pair split
// between two calls is two lone halves.
void CheckWrites(ConsoleOutputKind kind, const std::u16string& shown, const std::string& bytes,
                 std::size_t writesBefore, std::size_t callUnits, std::size_t callBytes,
                 DWORD writeLimit, bool ended) {
  const FakeKernel& fake = Fake();
  for (std::size_t i = writesBefore; i < fake.writeSizes.size(); ++i) {
    const DWORD size = fake.writeSizes[i];
    if (size > kBufferSize || (writeLimit != 0 && size > writeLimit)) {
      Mismatch("a write larger than the buffer or the limit");
    }
  }
  const std::size_t writes = fake.writeSizes.size() - writesBefore;
  if (kind == kOutputConsole) {
    if (!fake.written.empty()) {
      Mismatch("bytes written to a console");
    }
    if (fake.consoleWritten.size() > shown.size() ||
        shown.compare(0, fake.consoleWritten.size(), fake.consoleWritten) != 0) {
      Mismatch("the text written to a console is not the text by the rules");
    }
    if (fake.consoleWritten != shown) {
      Mismatch("a console did not get each call's text at once as UTF-16");
    }
    if (writeLimit == 0 && callUnits <= kBufferSize && writes != (callUnits == 0 ? 0u : 1u)) {
      Mismatch("a console call's text came in more writes than one");
    }
    return;
  }
  if (!fake.consoleWritten.empty()) {
    Mismatch("UTF-16 written to what is no console");
  }
  std::size_t pending = 0;
  if (kind == kOutputBuffered && !ended) {
    // Bytes leave only when a full buffer has to make room for the next.
    pending = bytes.size() == 0 ? 0 : (bytes.size() - 1) % kBufferSize + 1;
  }
  if (fake.written.size() > bytes.size() ||
      bytes.compare(0, fake.written.size(), fake.written) != 0) {
    Mismatch("the bytes written are not the text by the rules");
  }
  if (fake.written.size() != bytes.size() - pending) {
    Mismatch(kind == kOutputDevice ? "a device did not get each call's bytes at once"
                                   : "a file or pipe was not written exactly as its buffer filled");
  }
  if (kind == kOutputDevice && writeLimit == 0 && callBytes <= kBufferSize &&
      writes != (callBytes == 0 ? 0u : 1u)) {
    Mismatch("a device call's bytes came in more writes than one");
  }
}

void CheckFormatter(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return;
  }
  const DWORD kinds[] = {FILE_TYPE_CHAR, FILE_TYPE_CHAR, FILE_TYPE_DISK, FILE_TYPE_PIPE,
                         FILE_TYPE_UNKNOWN};
  const DWORD limits[] = {0, 1, 5, 200};
  const int kindIndex = (data[1] & 7) % 5;
  const DWORD writeLimit = limits[(data[1] >> 3) & 3];
  const ConsoleOutputKind kind = kindIndex == 0   ? kOutputConsole
                                 : kindIndex == 1 ? kOutputDevice
                                                  : kOutputBuffered;
  ResetFake();
  Fake().stdoutType = kinds[kindIndex];
  Fake().stdoutConsole = kindIndex == 0;
  Fake().writeLimit = writeLimit;
  const FileText fileText = (data[1] & 0x20) != 0 ? kFileTextUtf8 : kFileTextLatin1;
  ConsoleOutput output;
  OpenConsoleOutput(&output, fileText);

  const std::vector<std::uint16_t> units = ReadUnits(data + 2, size - 2);
  std::u16string shown;
  std::string bytes;
  std::size_t position = 0;
  while (position < units.size()) {
    Call call = ReadCall(units, &position);
    // Storage of exactly the format's size, so the sanitizers see a read
    // past it.
    char* format = static_cast<char*>(std::malloc(call.format.size() + 1));
    for (std::size_t i = 0; i < call.format.size(); ++i) {
      format[i] = static_cast<char>(call.format[i]);
    }
    format[call.format.size()] = '\0';
    const std::size_t writesBefore = Fake().writeSizes.size();
    WriteWithArguments<0>(&output, format, call.arguments);
    std::free(format);
    for (const Argument& argument : call.arguments) {
      std::free(argument.text);
    }
    const std::string callBytes =
        fileText == kFileTextUtf8 ? ApplyUtf8Rule(call.expected) : ApplyByteRule(call.expected);
    shown += call.expected;
    bytes += callBytes;
    CheckWrites(kind, shown, bytes, writesBefore, call.expected.size(), callBytes.size(),
                writeLimit, false);
  }
  const std::size_t writesBefore = Fake().writeSizes.size();
  FlushConsoleOutput(&output);
  CheckWrites(kind, shown, bytes, writesBefore, 0, 0, writeLimit, true);
}

void CheckCopy(const std::uint8_t* data, std::size_t size) {
  if (size < 10) {
    return;
  }
  const DWORD capacity = ReadWord(data + 1);
  const DWORD maximum = ReadWord(data + 5);
  const bool withCount = (data[9] & 1) != 0;
  const std::vector<std::uint16_t> units = ReadUnits(data + 10, size - 10);
  const std::size_t n = units.size();
  // An unterminated source is within the copy's contract only while a limit
  // stops it before its end.
  const bool terminated = (data[9] & 2) != 0 || (capacity > n && maximum > n);

  const std::size_t sourceUnits = n + (terminated ? 1 : 0);
  wchar_t* source =
      static_cast<wchar_t*>(std::malloc(sourceUnits == 0 ? 1 : sourceUnits * sizeof(wchar_t)));
  for (std::size_t i = 0; i < n; ++i) {
    source[i] = static_cast<wchar_t>(units[i]);
  }
  if (terminated) {
    source[n] = L'\0';
  }
  std::size_t length = 0;
  while (length < n && units[length] != 0) {
    ++length;
  }

  const bool valid = capacity != 0 && capacity <= 0x7FFFFFFFu;
  // All that a valid copy may touch: the capacity, or the source's length
  // and a terminator when the capacity is larger still.
  const std::size_t destinationUnits = !valid ? 1 : (capacity <= n + 1 ? capacity : n + 1);
  wchar_t* destination = static_cast<wchar_t*>(std::malloc(destinationUnits * sizeof(wchar_t)));
  for (std::size_t i = 0; i < destinationUnits; ++i) {
    destination[i] = kUntouched;
  }
  DWORD count = kUntouchedCount;

  const std::int32_t status =
      CopyWideStringBounded(destination, capacity, withCount ? &count : nullptr, source, maximum);

  std::int32_t expectedStatus = static_cast<std::int32_t>(0x80070057u);
  std::size_t copied = 0;
  if (valid) {
    const std::size_t limit = length < maximum ? length : maximum;
    const bool full = limit >= capacity;
    expectedStatus = full ? static_cast<std::int32_t>(0x8007007Au) : 0;
    copied = full ? capacity - 1 : limit;
  }
  if (status != expectedStatus) {
    Mismatch("status");
  }
  if (!valid) {
    if (destination[0] != kUntouched || count != kUntouchedCount) {
      Mismatch("a refused copy wrote");
    }
  } else {
    for (std::size_t i = 0; i < copied; ++i) {
      if (static_cast<std::uint16_t>(destination[i]) != units[i]) {
        Mismatch("copied text");
      }
    }
    if (destination[copied] != L'\0') {
      Mismatch("terminator");
    }
    for (std::size_t i = copied + 1; i < destinationUnits; ++i) {
      if (destination[i] != kUntouched) {
        Mismatch("a write past the terminator");
      }
    }
    if (count != (withCount ? copied : kUntouchedCount)) {
      Mismatch("count");
    }
  }
  std::free(destination);
  std::free(source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  if ((data[0] & 1) == 0) {
    CheckFormatter(data, size);
  } else {
    CheckCopy(data, size);
  }
  return 0;
}
