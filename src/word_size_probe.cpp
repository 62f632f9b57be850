#include "word_size_probe.h"

#include "platform/exported_function.h"

typedef UINT(WINAPI* GetSystemWow64DirectoryWFunction)(LPWSTR buffer, UINT size);

bool CallGetSystemWow64Directory(WCHAR* folder, UINT* result) {
  // The oldest kernels lack the export.
  FARPROC address = FindKernelExport("GetSystemWow64DirectoryW");
  if (address == nullptr) {
    return false;
  }
  *result = AsFunction<GetSystemWow64DirectoryWFunction>(address)(folder, MAX_PATH);
  return true;
}

int IsWindows64Bit() {
  WCHAR scratch[MAX_PATH];
  UINT result = 0;
  if (!CallGetSystemWow64Directory(scratch, &result)) {
    return 0;
  }
  if (result != 0) {
    // Non-zero also when it asks for a larger buffer: only 64-bit has one.
    return 1;
  }
  if (GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
    return 0;
  }
  return 1;
}
