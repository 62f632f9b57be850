#include "tool_location.h"

#include "wide_string_copy.h"
#include "windows_folders.h"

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

// Reads the running program's own path whole, however long it is, into
// *path; null there when it cannot be read. False means no storage for it.
static bool ReadLauncherPath(HANDLE heap, wchar_t** path) {
  *path = nullptr;
  DWORD capacity = MAX_PATH;
  for (;;) {
    wchar_t* buffer = static_cast<wchar_t*>(HeapAlloc(heap, 0, capacity * sizeof(wchar_t)));
    if (buffer == nullptr) {
      return false;
    }
    // A result equal to the size means cut short, terminated or not.
    const DWORD length = GetModuleFileNameW(nullptr, buffer, capacity);
    if (length != 0 && length < capacity) {
      *path = buffer;
      return true;
    }
    HeapFree(heap, 0, buffer);
    if (length == 0 || capacity == kLongestPath) {
      return true;
    }
    capacity = capacity * 2 < kLongestPath ? capacity * 2 : kLongestPath;
  }
}

// Whether path names a file, in *isFile. A Windows without long-path support
// finds no path of MAX_PATH characters or more in its plain form, so such a
// path is asked about in its \\?\ form, which every NT takes here; the
// process creation then judges the path as given. False means no storage
// for that form.
static bool AskIsFileUnlessOutOfMemory(HANDLE heap, const wchar_t* path, bool* isFile) {
  const bool network = path[0] == L'\\' && path[1] == L'\\';
  const bool longForm = network && path[2] == L'?' && path[3] == L'\\';
  // A \\.\ path is as limited in length as a plain one.
  const bool deviceForm = network && path[2] == L'.' && path[3] == L'\\';
  wchar_t* asked = nullptr;
  if (MeasureWideString(path) >= MAX_PATH && !longForm) {
    // \\server\share becomes \\?\UNC\server\share, \\.\C:\ becomes \\?\C:\.
    const bool share = network && !deviceForm;
    const wchar_t* prefix = share ? L"\\\\?\\UNC\\" : L"\\\\?\\";
    const wchar_t* rest = deviceForm ? path + 4 : share ? path + 2 : path;
    asked = JoinFolderAndName(heap, prefix, MeasureWideString(prefix), rest);
    if (asked == nullptr) {
      return false;
    }
  }
  const DWORD attributes = GetFileAttributesW(asked != nullptr ? asked : path);
  *isFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (asked != nullptr) {
    HeapFree(heap, 0, asked);
  }
  return true;
}

DWORD MeasureFolderLength(const wchar_t* path) {
  DWORD folderLength = 0;
  for (DWORD i = 0; path[i] != L'\0'; ++i) {
    if (path[i] == L'\\') {
      folderLength = i + 1;
    }
  }
  return folderLength;
}

bool FindPackageTool(HANDLE heap, const wchar_t* currentDirectory, const wchar_t* packagePath,
                     wchar_t** toolPath, wchar_t** besideLauncher) {
  *toolPath = nullptr;
  *besideLauncher = nullptr;
  // Out of storage on the way, nothing is started: falling back to the
  // current directory then could start a tool the package does not hold.
  wchar_t* launcherPath = nullptr;
  if (!ReadLauncherPath(heap, &launcherPath)) {
    return false;
  }
  if (launcherPath != nullptr) {
    const DWORD folderLength = MeasureFolderLength(launcherPath);
    if (folderLength == 0) {
      HeapFree(heap, 0, launcherPath);
    } else {
      wchar_t* candidate = JoinFolderAndName(heap, launcherPath, folderLength, packagePath);
      HeapFree(heap, 0, launcherPath);
      if (candidate == nullptr) {
        return false;
      }
      bool isFile = false;
      if (!AskIsFileUnlessOutOfMemory(heap, candidate, &isFile)) {
        HeapFree(heap, 0, candidate);
        return false;
      }
      if (isFile) {
        *toolPath = candidate;
        return true;
      }
      *besideLauncher = candidate;
    }
  }
  const wchar_t* folder = currentDirectory;
  DWORD folderLength = MeasureWideString(currentDirectory);
  // An elevated prompt starts in the system folder, and Explorer may run a
  // program opened inside a ZIP file there: a same-named program of
  // Windows' own is no tool of the package's.
  if (IsWindowsOwnFolder(currentDirectory)) {
    if (*besideLauncher == nullptr) {
      return true;
    }
    folder = *besideLauncher;
    folderLength = MeasureWideString(folder) - MeasureWideString(packagePath);
  }
  *toolPath = JoinFolderAndName(heap, folder, folderLength, packagePath);
  return *toolPath != nullptr;
}
