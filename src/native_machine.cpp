#include "native_machine.h"

#include "platform/exported_function.h"

typedef BOOL(WINAPI* IsWow64Process2Function)(HANDLE process, USHORT* processMachine,
                                              USHORT* nativeMachine);

namespace {
// The machine ARM64 Windows names as its own.
const USHORT kMachineArm64 = 0xAA64;
}  // namespace

bool IsWindowsOnArm64() {
  // Kernels before Windows 10 1511 lack it.
  FARPROC address = FindKernelExport("IsWow64Process2");
  if (address == nullptr) {
    return false;
  }
  USHORT processMachine = 0;
  USHORT nativeMachine = 0;
  // The process's own pseudo-handle, as GetCurrentProcess gives it, which
  // needs no import and no closing.
  HANDLE self = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
  if (!AsFunction<IsWow64Process2Function>(address)(self, &processMachine, &nativeMachine)) {
    return false;
  }
  return nativeMachine == kMachineArm64;
}

bool ChooseArm64Tool(PackageTools* tools, PackageTool arm64) {
  if (!IsWindowsOnArm64()) {
    return false;
  }
  tools->tool64 = arm64;
  return true;
}
