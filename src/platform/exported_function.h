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

#endif
