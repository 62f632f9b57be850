#ifndef DPLAUNCH_WIDE_STRING_COPY_H
#define DPLAUNCH_WIDE_STRING_COPY_H

#include <cstdint>

#include "platform/windows_services.h"

enum : DWORD {
  kCopyMaximumCapacity = 0x7FFFFFFF,
  kCopyMaximumLength = 0x7FFFFFFE,
};

// Copies at most maximum characters of source into destination, which holds
// capacity characters, terminator included, and terminates it whenever it
// writes at all. Returns 0, 0x80070057 (capacity 0 or above 0x7FFFFFFF) or
// 0x8007007A (cut short by the capacity). count, when given, receives the
// number of characters in front of the terminator.
std::int32_t CopyWideStringBounded(wchar_t* destination, DWORD capacity, DWORD* count,
                                   const wchar_t* source, DWORD maximum);

// The number of characters in front of text's terminator.
DWORD MeasureWideString(const wchar_t* text);

#endif
