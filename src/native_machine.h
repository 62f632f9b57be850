#ifndef DPLAUNCH_NATIVE_MACHINE_H
#define DPLAUNCH_NATIVE_MACHINE_H

#include "package_tools.h"

// Whether the running Windows is ARM64, where this x86 program runs
// emulated: IsWow64Process2, looked up at run time (Windows 10 1511 and
// later), names ARM64 as the machine's own. Not found, failed, or any
// other machine: no.
bool IsWindowsOnArm64();

// On ARM64 Windows, arm64 in the place of tools->tool64, whose build
// would run emulated there and install what its INF allows for x64;
// elsewhere the tools as they are. Whether it took that place.
bool ChooseArm64Tool(PackageTools* tools, PackageTool arm64);

#endif
