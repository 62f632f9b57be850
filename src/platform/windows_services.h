// The one door to the kernel services: the real kernel32 on Windows, the
// host's declarations (implemented by the tests' fake) everywhere else.
#ifndef DPLAUNCH_PLATFORM_WINDOWS_SERVICES_H
#define DPLAUNCH_PLATFORM_WINDOWS_SERVICES_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// Codes of newer Windows that the toolchain's headers may lack.
#ifndef ERROR_INVALID_IMAGE_HASH
#define ERROR_INVALID_IMAGE_HASH 577L
#endif
#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L
#endif
#else
#include "host/kernel32.h"
#endif

#endif
