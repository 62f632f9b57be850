#ifndef DPLAUNCH_WINDOWS_FOLDERS_H
#define DPLAUNCH_WINDOWS_FOLDERS_H

// Whether directory is the Windows folder, its system folder or its 32-bit
// system folder, as the kernel names them, in any letter case of A to Z,
// with or without a trailing backslash or the \\?\ prefix. Such a folder
// holds programs of its own, never a package's tool. A folder whose query
// fails cannot be told apart, so it counts as one.
bool IsWindowsOwnFolder(const wchar_t* directory);

#endif
