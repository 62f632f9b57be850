/*
 * Copies wide strings into bounded buffers and measures them, by plain loops that run to the
 * terminator.
 */
#include "wide_string_copy.h"

namespace {
const std::int32_t kCopyInvalidArgument = static_cast<std::int32_t>(0x80070057u);
const std::int32_t kCopyInsufficientBuffer = static_cast<std::int32_t>(0x8007007Au);
}  // namespace

std::int32_t CopyWideStringBounded(wchar_t* destination, DWORD capacity, DWORD* count,
                                   const wchar_t* source, DWORD maximum) {
  if (capacity == 0 || capacity > kCopyMaximumCapacity) {
    return kCopyInvalidArgument;
  }
  DWORD copied = 0;
  // Capacity and maximum are tested before the source, so it is never read
  // past either limit.
  while (capacity != 0 && maximum != 0 && *source != L'\0') {
    *destination = *source;
    ++destination;
    ++source;
    --capacity;
    --maximum;
    ++copied;
  }
  std::int32_t status = 0;
  // Room for the terminator was used up, so the last character gives way to it: with capacity 3,
  // "abc" ends as "ab" with a count of 2, even when maximum is 3 as well.
  if (capacity == 0) {
    --destination;
    --copied;
    status = kCopyInsufficientBuffer;
  }
  *destination = L'\0';
  if (count != nullptr) {
    *count = copied;
  }
  return status;
}

DWORD MeasureWideString(const wchar_t* text) {
  DWORD length = 0;
  while (text[length] != L'\0') {
    ++length;
  }
  return length;
}
