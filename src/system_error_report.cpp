#include "system_error_report.h"

DWORD ReportSystemError(ConsoleOutput* output, const wchar_t* label) {
  // First of all: any later call, the output included, may overwrite it.
  const DWORD code = GetLastError();
  LPWSTR text = nullptr;
  // Without IGNORE_INSERTS a text that holds an insert sequence, such as the
  // one for a damaged or wrong-architecture tool, cannot be formatted at all.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (length == 0) {
    return code;
  }
  WriteFormatted(output, "ERROR: %s: 0x%X: %s\n", label, code, text);
  LocalFree(text);
  return code;
}
