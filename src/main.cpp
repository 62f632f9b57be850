#include "launch_sequence.h"
#include "platform/console_output.h"

// Arguments and environment are left unread by design: the tool is started
// exactly the same way however the launcher was called.
int wmain(int /*argumentCount*/, wchar_t** /*arguments*/, wchar_t** /*environment*/) {
  ConsoleOutput output;
  OpenConsoleOutput(&output);
  const DWORD result = RunLaunchSequence(&output);
  FlushConsoleOutput(&output);
#if defined(DPLAUNCH_EXIT_WITH_TOOL_STATUS)
  // For a calling script: the tool's code, or the code of what kept it from
  // running; the lines tell the two apart.
  return static_cast<int>(result);
#else
  static_cast<void>(result);
  return 0;
#endif
}
