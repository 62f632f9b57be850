// For the Wine suite only: starts a launcher the way a careless parent
// might, with an inheritable handle and inheritance on, to show that the
// handle stops at the launcher. Run as "handle_parent.exe LAUNCHER": it makes
// an inheritable, signalled event, puts its value in STAND_IN_HANDLE for the
// tool to try, runs LAUNCHER on its own standard handles, writes the
// launcher's whole 32-bit exit status to parent-record.txt (Wine hands Linux
// only its low byte), and ends with it. LAUNCHER's command line is its
// quoted name, or PARENT_COMMAND_LINE exactly, when that is set: no shell or
// argument parser comes between the suite and the launcher.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argumentCount, wchar_t** arguments) {
  if (argumentCount != 2) {
    return 2;
  }
  SECURITY_ATTRIBUTES inheritable = {};
  inheritable.nLength = sizeof(inheritable);
  inheritable.bInheritHandle = TRUE;
  HANDLE event = CreateEventW(&inheritable, TRUE, TRUE, nullptr);
  if (event == nullptr) {
    return 3;
  }
  wchar_t value[32];
  std::swprintf(value, 32, L"%llu",
                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(event)));
  if (!SetEnvironmentVariableW(L"STAND_IN_HANDLE", value)) {
    return 4;
  }

  std::wstring commandLine = L"\"" + std::wstring(arguments[1]) + L"\"";
  wchar_t given[4096];
  const DWORD givenLength = GetEnvironmentVariableW(L"PARENT_COMMAND_LINE", given, 4096);
  if (givenLength >= 4096) {
    return 9;
  }
  if (givenLength != 0) {
    commandLine.assign(given, givenLength);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(arguments[1], &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 5;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 6;
  if (!GetExitCodeProcess(process.hProcess, &code)) {
    return 7;
  }
  char record[40];
  const int length = std::snprintf(record, sizeof(record), "launcher-status=0x%lX\n",
                                   static_cast<unsigned long>(code));
  HANDLE file = CreateFileW(L"parent-record.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (file == INVALID_HANDLE_VALUE ||
      !WriteFile(file, record, static_cast<DWORD>(length), &written, nullptr)) {
    return 8;
  }
  CloseHandle(file);
  return static_cast<int>(code);
}
