// The tool's two builds as a launcher built with the default names gets
// them.
#ifndef DPLAUNCH_TESTS_DEFAULT_TOOLS_H
#define DPLAUNCH_TESTS_DEFAULT_TOOLS_H

#include "package_tools.h"

inline constexpr PackageTools kDefaultTools = {{L"dpinst64.exe", L"dpinst64.exe"},
                                               {L"dpinst86.exe", L"dpinst86.exe"}};

#endif
