#include "word_size_probe.h"

#include "platform/exported_function.h"

typedef UINT(WINAPI* GetSystemWow64DirectoryWFunction)(LPWSTR buffer, UINT size);

int IsWindows64Bit() {
  // Already loaded into every process, so the lookup takes no reference.
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) {
    return 0;
  }
  // Looked up rather than imported: the oldest kernels lack the export, and
  // an import would keep the program from loading there at all.
  FARPROC address = GetProcAddress(kernel32, "GetSystemWow64DirectoryW");
  if (address == nullptr) {
    return 0;
  }
  GetSystemWow64DirectoryWFunction getSystemWow64Directory =
      AsFunction<GetSystemWow64DirectoryWFunction>(address);
  WCHAR scratch[MAX_PATH];
  if (getSystemWow64Directory(scratch, MAX_PATH) != 0) {
    // Non-zero also when it asks for a larger buffer: only 64-bit has one.
    return 1;
  }
  if (GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
    return 0;
  }
  return 1;
}
