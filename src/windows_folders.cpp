#include "windows_folders.h"

#include "word_size_probe.h"

// A to Z as a to z; every other unit as it is. The kernel's own letter case
// for a path would need a locale or user32, and the folders' names are
// plain letters.
static wchar_t FoldLetterCase(wchar_t unit) {
  return unit >= L'A' && unit <= L'Z' ? static_cast<wchar_t>(unit + (L'a' - L'A')) : unit;
}

// Whether directory names the folder that a query wrote and measured with
// its result: 0 (failed) tells nothing, and one too long for the buffer is
// longer than any current directory.
static bool IsQueriedFolder(const wchar_t* directory, const WCHAR* folder, UINT result) {
  if (result == 0) {
    return true;
  }
  if (result >= MAX_PATH) {
    return false;
  }
  UINT length = result;
  if (folder[length - 1] == L'\\') {
    --length;
  }
  for (UINT i = 0; i < length; ++i) {
    // The directory's terminator differs from every letter of the folder.
    if (FoldLetterCase(directory[i]) != FoldLetterCase(folder[i])) {
      return false;
    }
  }
  return directory[length] == L'\0' ||
         (directory[length] == L'\\' && directory[length + 1] == L'\0');
}

bool IsWindowsOwnFolder(const wchar_t* directory) {
  if (directory[0] == L'\\' && directory[1] == L'\\' && directory[2] == L'?' &&
      directory[3] == L'\\') {
    directory += 4;
  }
  WCHAR folder[MAX_PATH];
  if (IsQueriedFolder(directory, folder, GetWindowsDirectoryW(folder, MAX_PATH)) ||
      IsQueriedFolder(directory, folder, GetSystemDirectoryW(folder, MAX_PATH))) {
    return true;
  }
  // Only 64-bit Windows has the 32-bit one.
  UINT result = 0;
  if (!CallGetSystemWow64Directory(folder, &result)) {
    return false;
  }
  // 32-bit Windows refuses the call: it has no such folder.
  if (result == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
    return false;
  }
  return IsQueriedFolder(directory, folder, result);
}
