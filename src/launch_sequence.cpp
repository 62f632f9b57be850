#include "launch_sequence.h"

#include "system_error_report.h"
#include "tool_location.h"
#include "wide_string_copy.h"
#include "word_size_probe.h"

LaunchOutcome RunLaunchSequence(ConsoleOutput* output, PackageTools tools, const wchar_t* arguments,
                                LaunchRecord* record) {
  record->failures = 0;
  record->besideLauncher = nullptr;
  record->toolPath = nullptr;
  WriteFormatted(output, "Running dpinst depending on the underlying platform\n");

  PackageTool tool = tools.tool86;
  if (IsWindows64Bit()) {
    WriteFormatted(output, "We are on a 64-bit OS.\n");
    tool = tools.tool64;
  } else {
    WriteFormatted(output, "We are on a 32-bit OS.\n");
  }
  const wchar_t* packagePath = tool.path;
  const wchar_t* commandName = tool.commandName;
  record->packagePath = packagePath;

  // CreateProcessW may write into its command line, so it gets a heap copy
  // rather than the constant. It is never shortened: one too long for the
  // platform fails to start with the platform's own error.
  const DWORD argumentsLength = MeasureWideString(arguments);
  const DWORD capacity =
      MeasureWideString(commandName) + 1 + (argumentsLength != 0 ? argumentsLength + 1 : 0);
  HANDLE heap = GetProcessHeap();
  record->heap = heap;
  wchar_t* commandLine = nullptr;
  if (heap != nullptr) {
    commandLine = static_cast<wchar_t*>(HeapAlloc(heap, 0, capacity * sizeof(wchar_t)));
  }
  if (commandLine == nullptr) {
    WriteFormatted(output, "Out of memory.\n");
    record->failures = kFailedMemory;
    return {kLaunchFailed, ERROR_NOT_ENOUGH_MEMORY};
  }
  // Sized for the whole name and arguments, so neither copy can fall short.
  DWORD used = 0;
  CopyWideStringBounded(commandLine, capacity, &used, commandName, kCopyMaximumLength);
  if (argumentsLength != 0) {
    commandLine[used] = L' ';
    ++used;
    CopyWideStringBounded(commandLine + used, capacity - used, nullptr, arguments,
                          kCopyMaximumLength);
  }

  PROCESS_INFORMATION processInformation = {};
  STARTUPINFOW startupInfo = {};
  startupInfo.cb = sizeof(startupInfo);

  WCHAR* directory = record->currentDirectory;
  const DWORD directoryLength = GetCurrentDirectoryW(MAX_PATH, directory);
  if (directoryLength == 0) {
    // The system's line says it all; a person has nothing to add to it.
    const DWORD code = ReportSystemError(output, L"GetCurrentDirectory()");
    HeapFree(heap, 0, commandLine);
    return {kLaunchFailed, code};
  }
  if (directoryLength > MAX_PATH) {
    WriteFormatted(output, "Buffer too small; need %d characters\n",
                   static_cast<int>(directoryLength));
    record->failures = kFailedDirectoryLength;
    HeapFree(heap, 0, commandLine);
    return {kLaunchFailed, ERROR_INSUFFICIENT_BUFFER};
  }

  // Named by its full path, the tool comes from the package and never from
  // PATH; its command line starts with its command name, and no handle of
  // the launcher's reaches it.
  if (!FindPackageTool(heap, directory, packagePath, &record->toolPath, &record->besideLauncher)) {
    WriteFormatted(output, "Out of memory.\n");
    record->failures = kFailedMemory;
    HeapFree(heap, 0, commandLine);
    return {kLaunchFailed, ERROR_NOT_ENOUGH_MEMORY};
  }
  // What a caller may be given as exit status: the tool's exit code once it
  // is known, else the code of the failure that ended the run.
  LaunchOutcome outcome = {kLaunchFailed, 0};
  wchar_t* toolPath = record->toolPath;
  if (toolPath == nullptr) {
    // No place to look in: the tool is not found, and no call failed.
    outcome.code = ERROR_FILE_NOT_FOUND;
    record->failures = kFailedStart;
  } else if (CreateProcessW(toolPath, commandLine, nullptr, nullptr, FALSE, 0, nullptr, directory,
                            &startupInfo, &processInformation)) {
    WriteFormatted(output, "CreateProcess succeeded\n");
  } else {
    outcome.code = ReportSystemError(output, L"CreateProcess()");
    record->failures = kFailedStart;
  }

  if (processInformation.hProcess != nullptr) {
    // Whoever reads a file or pipe learns which build runs before it ends,
    // and keeps those lines if the launcher is stopped while it waits.
    FlushConsoleOutput(output);
    const bool ended = WaitForSingleObject(processInformation.hProcess, INFINITE) == WAIT_OBJECT_0;
    if (ended) {
      WriteFormatted(output, "Process finished.\n");
    } else {
      ReportSystemError(output, L"WaitForSingleObject");
      record->failures = kFailedWait;
    }

    // Starts at 0 so the thread line is defined even if both queries fail.
    DWORD exitCode = 0;
    if (GetExitCodeProcess(processInformation.hProcess, &exitCode)) {
      WriteFormatted(output, "Process exit code = 0x%X\n", exitCode);
      outcome = {ended ? kToolEnded : kToolEndUnknown, exitCode};
    } else {
      outcome.code = ReportSystemError(output, L"GetExitCodeProcess()");
      record->failures |= kFailedExitCode;
    }
    GetExitCodeThread(processInformation.hThread, &exitCode);
    WriteFormatted(output, "Thread exit code = 0x%X\n", exitCode);

    CloseHandle(processInformation.hProcess);
    CloseHandle(processInformation.hThread);
  } else {
    WriteFormatted(output, "No process created\n");
  }

  HeapFree(heap, 0, commandLine);
  return outcome;
}

void ReleaseLaunchRecord(LaunchRecord* record) {
  if (record->toolPath != nullptr) {
    HeapFree(record->heap, 0, record->toolPath);
  }
  if (record->besideLauncher != nullptr) {
    HeapFree(record->heap, 0, record->besideLauncher);
  }
}
