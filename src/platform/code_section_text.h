// Text that a launcher keeps in its code section, which is as read-only as
// its data section: each section fills whole file blocks, so a text that
// would start another block of data costs nothing where the code's last
// block has room for it.
#ifndef DPLAUNCH_PLATFORM_CODE_SECTION_TEXT_H
#define DPLAUNCH_PLATFORM_CODE_SECTION_TEXT_H

#ifdef _WIN32
#define DPLAUNCH_CODE_SECTION_TEXT __attribute__((section(".text$text"), aligned(1)))
#else
#define DPLAUNCH_CODE_SECTION_TEXT
#endif

#endif
