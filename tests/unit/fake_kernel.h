// A scriptable stand-in for the kernel services on the host. Each test sets
// what a call returns and which last-error code a failure leaves, runs the
// code under test, and reads back what every call was given.
//
// The host build has a 16-bit wchar_t while the C and C++ libraries were built
// with 32 bits, so nothing here hands a wchar_t to them; wide strings are kept
// as std::u16string.
#ifndef DPLAUNCH_TESTS_FAKE_KERNEL_H
#define DPLAUNCH_TESTS_FAKE_KERNEL_H

#include <map>
#include <string>
#include <vector>

#include "platform/windows_services.h"

struct FakeAllocation {
  HANDLE heap;
  DWORD flags;
  SIZE_T bytes;
  LPVOID memory;
  int frees;  // by HeapFree with the heap it came from and flags 0
};

struct FakeCreateProcess {
  bool called;
  std::u16string applicationNameText;  // empty when none was given
  LPWSTR commandLine;
  std::u16string commandLineText;
  bool processAttributesNull;
  bool threadAttributesNull;
  BOOL inheritHandles;
  DWORD creationFlags;
  bool environmentNull;
  LPCWSTR currentDirectory;
  std::u16string currentDirectoryText;
  STARTUPINFOW startupInfo;
  bool processInformationZeroed;
};

struct FakeFormatMessage {
  DWORD flags;
  bool sourceNull;
  DWORD messageId;
  DWORD languageId;
  DWORD size;
  bool argumentsNull;
};

struct FakeKernel {
  // Names of the calls in the order they were made.
  std::vector<std::string> calls;
  DWORD lastError;

  bool kernel32Present;
  std::u16string moduleNameAsked;
  bool wow64ExportPresent;
  std::string procedureNameAsked;
  UINT wow64DirectoryResult;  // what the call gives; it writes the folder where that fits
  DWORD wow64DirectoryError;
  UINT wow64DirectorySizeGiven;
  // Windows' own folders as GetWindowsDirectoryW, GetSystemDirectoryW and
  // GetSystemWow64DirectoryW name them; a query fails with its error where
  // that is non-zero.
  std::u16string windowsDirectory;
  DWORD windowsDirectoryError;
  std::u16string systemDirectory;
  DWORD systemDirectoryError;
  std::u16string wow64Directory;
  // IsWow64Process2, as kernels of Windows 10 1511 and later export it;
  // where it fails it leaves its error; the handle it was given.
  bool wow64Process2Present;
  bool wow64Process2Succeeds;
  DWORD wow64Process2Error;
  USHORT processMachine;
  USHORT nativeMachine;
  HANDLE wow64Process2Handle;

  bool messageAvailable;
  std::u16string messageText;
  DWORD messageError;
  FakeFormatMessage formatMessage;
  std::vector<LPWSTR> messagesHandedOut;
  std::vector<HLOCAL> localFreed;

  HANDLE heap;
  bool heapAvailable;
  std::size_t allocationsAllowed;  // later allocations fail
  SIZE_T largestAllocation;        // non-zero: any larger allocation fails
  std::size_t refusedAllocation;   // non-zero: this one, counted from 1, fails alone
  std::size_t allocationsAsked;
  std::vector<FakeAllocation> allocations;
  int badFrees;          // unknown storage, another heap, flags, or freed again
  int foreignHeapCalls;  // allocations asked of a heap that is not the process heap

  // The launcher's own path; GetModuleFileNameW cuts it short, as Windows
  // does, when the buffer is too small.
  std::u16string launcherPath;
  DWORD launcherPathError;  // non-zero: the query fails with it
  std::vector<DWORD> launcherPathSizesGiven;
  // Paths that exist, with their attributes; any other has none. A plain
  // path of MAX_PATH characters or more is found only in its \\?\ form, as
  // on a Windows without long-path support.
  std::map<std::u16string, DWORD> files;

  // The user's temporary folder, as GetTempPathW gives it.
  std::u16string temporaryFolder;
  DWORD temporaryFolderError;  // non-zero: the query fails with it
  // Folders' long and short (8.3) forms: GetShortPathNameW gives a path with
  // each long folder at its start, in any letter case, in its short form.
  std::vector<std::pair<std::u16string, std::u16string>> shortForms;
  DWORD shortFormError;  // non-zero: the query fails with it
  // FindFirstFileW finds the files' entries in a folder whose names match
  // its pattern, letter case aside ("*" at the start for any beginning);
  // the searches not closed yet.
  int searchesOpen;
  // CompareStringW folds letter case only under NORM_IGNORECASE and fails
  // on any other flag or locale.

  std::u16string currentDirectory;
  DWORD currentDirectoryError;  // non-zero: the query fails with it
  DWORD currentDirectorySizeGiven;

  bool createProcessSucceeds;
  DWORD createProcessError;
  FakeCreateProcess createProcess;
  HANDLE processHandle;
  HANDLE threadHandle;

  DWORD waitResult;
  DWORD waitError;
  HANDLE waitHandle;
  DWORD waitTimeout;
  std::string writtenBeforeWait;
  std::u16string consoleWrittenBeforeWait;

  bool processExitSucceeds;
  DWORD processExitError;
  DWORD processExitCode;
  bool threadExitSucceeds;
  DWORD threadExitCode;

  std::vector<HANDLE> closed;
  bool closeSucceeds;

  HANDLE stdoutHandle;
  DWORD stdoutType;
  bool stdoutConsole;             // GetConsoleMode succeeds on it
  std::string written;            // by WriteFile
  std::u16string consoleWritten;  // by WriteConsoleW
  std::vector<DWORD> writeSizes;  // bytes or UTF-16 units, a write each
  bool writeFails;                // a failed write leaves its code, as Windows does
  bool writeTakesNothing;         // a write succeeds with nothing written
  int writesTakingNothing;        // such writes; after 100 the fake fails them
  DWORD writeLimit;               // non-zero: at most this many bytes or units per write

  // The console that a wait for a key looks at; reset to a terminal's: a
  // hidden window that two processes share, input not a console.
  HANDLE stdinHandle;
  bool stdinConsole;  // GetConsoleMode succeeds on it
  HWND consoleWindow;
  bool consoleWindowVisible;
  DWORD consoleProcesses;  // what the process list counts; 0: the query fails
  bool user32Present;
  std::u16string libraryAsked;
  int librariesLoaded;
  int librariesFreed;
  std::vector<std::string> missingExports;  // exports these kernels lack
  std::vector<std::string> exportsAsked;
  bool windowStationPresent;
  bool windowStationQuerySucceeds;
  DWORD windowStationFlags;
  bool flushSucceeds;
  bool flushed;
  // What the console holds before the flush (keys pressed while the tool
  // ran) and after it; a read past the end fails, as a closed console's.
  std::vector<INPUT_RECORD> inputBeforeFlush;
  std::vector<INPUT_RECORD> input;
  std::size_t inputRead;  // of input, after the flush
  std::size_t staleInputRead;
};

// The fake's one instance, reset to a 64-bit Windows on which every call
// succeeds and standard output is a pipe.
FakeKernel& Fake();
void ResetFake();

// Standard output as a console: a character device with a console mode.
void MakeStdoutAConsole();

// A console window of the launcher's own, as a double-click in Explorer
// opens one: visible, one process on it, input and output there, on an
// interactive window station.
void MakeOwnConsoleWindow();

// A key event: VIRTUAL_KEY going down or up.
INPUT_RECORD KeyEvent(WORD virtualKey, bool down);
// An event of another kind (mouse, focus, menu, resizing).
INPUT_RECORD OtherEvent(WORD eventType);

std::u16string ToU16(const wchar_t* text);
std::string ToBytes(const std::u16string& text);

#endif
