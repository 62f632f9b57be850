#include "tool_location.h"

#include "wide_string_copy.h"

namespace {
// The longest path Windows has, terminator included.
const DWORD kLongestPath = 32768;
}  // namespace

// folder's first folderLength characters, a backslash unless they end in one
// (a drive's root does), then name; sized to fit, so nothing is cut short.
static wchar_t* JoinFolderAndName(HANDLE heap, const wchar_t* folder, DWORD folderLength,
                                  const wchar_t* name) {
  const bool separated = folderLength != 0 && folder[folderLength - 1] == L'\\';
  const DWORD nameLength = MeasureWideString(name);
  const DWORD capacity = folderLength + (separated ? 0 : 1) + nameLength + 1;
  wchar_t* path = static_cast<wchar_t*>(HeapAlloc(heap, 0, capacity * sizeof(wchar_t)));
  if (path == nullptr) {
    return nullptr;
  }
  DWORD used = 0;
  CopyWideStringBounded(path, capacity, &used, folder, folderLength);
  if (!separated) {
    path[used] = L'\\';
    ++used;
  }
  CopyWideStringBounded(path + used, capacity - used, nullptr, name, nameLength);
  return path;
}

// The running program's own path, read whole however long it is; null when
// it cannot be.
static wchar_t* ReadLauncherPath(HANDLE heap) {
  DWORD capacity = MAX_PATH;
  for (;;) {
    wchar_t* path = static_cast<wchar_t*>(HeapAlloc(heap, 0, capacity * sizeof(wchar_t)));
    if (path == nullptr) {
      return nullptr;
    }
    // A result equal to the size means cut short, terminated or not.
    const DWORD length = GetModuleFileNameW(nullptr, path, capacity);
    if (length != 0 && length < capacity) {
      return path;
    }
    HeapFree(heap, 0, path);
    if (length == 0 || capacity == kLongestPath) {
      return nullptr;
    }
    capacity = capacity * 2 < kLongestPath ? capacity * 2 : kLongestPath;
  }
}

static bool IsFile(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The tool beside the launcher, or null when it is not there.
static wchar_t* FindBesideLauncher(HANDLE heap, const wchar_t* toolName) {
  wchar_t* launcherPath = ReadLauncherPath(heap);
  if (launcherPath == nullptr) {
    return nullptr;
  }
  // The folder keeps its trailing backslash.
  DWORD folderLength = 0;
  for (DWORD i = 0; launcherPath[i] != L'\0'; ++i) {
    if (launcherPath[i] == L'\\') {
      folderLength = i + 1;
    }
  }
  wchar_t* candidate = nullptr;
  if (folderLength != 0) {
    candidate = JoinFolderAndName(heap, launcherPath, folderLength, toolName);
  }
  HeapFree(heap, 0, launcherPath);
  if (candidate != nullptr && !IsFile(candidate)) {
    HeapFree(heap, 0, candidate);
    candidate = nullptr;
  }
  return candidate;
}

wchar_t* FindPackageTool(HANDLE heap, const wchar_t* currentDirectory, const wchar_t* toolName) {
  wchar_t* path = FindBesideLauncher(heap, toolName);
  if (path != nullptr) {
    return path;
  }
  return JoinFolderAndName(heap, currentDirectory, MeasureWideString(currentDirectory), toolName);
}
