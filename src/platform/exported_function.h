// An export looked up at run time, as the function it is. The detour
// through void (*)() is the generic function pointer that compilers accept
// between unrelated function types without a warning.
#ifndef DPLAUNCH_PLATFORM_EXPORTED_FUNCTION_H
#define DPLAUNCH_PLATFORM_EXPORTED_FUNCTION_H

#include "windows_services.h"

template <typename Function>
Function AsFunction(FARPROC address) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// The export NAME of kernel32, looked up rather than imported: an import
// the running kernel lacks would keep the program from loading at all.
// Null where it lacks it. The module is loaded into every process already,
// so the lookup takes no reference.
inline FARPROC FindKernelExport(const char* name) {
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  return kernel32 != nullptr ? GetProcAddress(kernel32, name) : nullptr;
}

#endif
