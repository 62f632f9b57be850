// Feeds arbitrary input to the two pieces of the launcher that take text of
// any shape: the output formatter, through "%s", and the bounded copy. Each
// result is checked against the rules it must follow, written out here on
// their own rather than taken from the code; a mismatch aborts, which the
// fuzzer reports with the input.
//
// Input: byte 0 chooses the piece (even: formatter, odd: copy).
//   formatter: byte 1 bit 0 set for a console, clear for a pipe; then
//     UTF-16LE units, written in pieces split at each U+0000.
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

// One byte per UTF-16 unit: up to U+00FF that byte, anything else "?", and
// each line feed as CR LF.
std::string ApplyByteRule(const std::vector<std::uint16_t>& units) {
  std::string bytes;
  for (std::uint16_t unit : units) {
    if (unit == 0x0A) {
      bytes += "\r\n";
    } else if (unit <= 0xFF) {
      bytes += static_cast<char>(unit);
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

void CheckFormatter(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return;
  }
  const bool console = (data[1] & 1) != 0;
  ResetFake();
  Fake().stdoutType = console ? FILE_TYPE_CHAR : FILE_TYPE_PIPE;
  ConsoleOutput output;
  OpenConsoleOutput(&output);

  const std::vector<std::uint16_t> units = ReadUnits(data + 2, size - 2);
  std::vector<std::uint16_t> shown;
  std::size_t start = 0;
  while (start <= units.size()) {
    std::size_t end = start;
    while (end < units.size() && units[end] != 0) {
      ++end;
    }
    // Each piece in storage of exactly its size, terminator included.
    const std::vector<std::uint16_t> pieceUnits(units.begin() + static_cast<std::ptrdiff_t>(start),
                                                units.begin() + static_cast<std::ptrdiff_t>(end));
    wchar_t* piece = static_cast<wchar_t*>(std::malloc((pieceUnits.size() + 1) * sizeof(wchar_t)));
    for (std::size_t i = 0; i < pieceUnits.size(); ++i) {
      piece[i] = static_cast<wchar_t>(pieceUnits[i]);
    }
    piece[pieceUnits.size()] = L'\0';
    shown.insert(shown.end(), pieceUnits.begin(), pieceUnits.end());
    const std::size_t before = Fake().written.size();
    WriteFormatted(&output, L"%s", piece);
    std::free(piece);
    if (console && Fake().written.substr(before) != ApplyByteRule(pieceUnits)) {
      Mismatch("a console did not get the text at once");
    }
    start = end + 1;
  }
  FlushConsoleOutput(&output);

  if (Fake().written != ApplyByteRule(shown)) {
    Mismatch("the bytes written are not the text by the byte rule");
  }
  for (DWORD written : Fake().writeSizes) {
    if (written > 512) {
      Mismatch("a write larger than the 512-byte buffer");
    }
  }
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
