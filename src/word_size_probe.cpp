#include "word_size_probe.h"

#include "platform/exported_function.h"

typedef UINT(WINAPI* GetSystemWow64DirectoryWFunction)(LPWSTR buffer, UINT size);

bool CallGetSystemWow64Directory(WCHAR* folder, UINT* result) {
  // Already loaded into every process, so the lookup takes no reference.
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) {
    return false;
  }
  // Looked up rather than imported: the oldest kernels lack the export, and
  // an import would keep the program from loading there at all.
  FARPROC address = GetProcAddress(kernel32, "GetSystemWow64DirectoryW");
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
