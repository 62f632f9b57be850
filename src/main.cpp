#include "launch_sequence.h"
#include "platform/console_output.h"

// The process starts here, with no C runtime before it: nothing but the
// launcher's own code runs in its name, elevated or not. The command line is
// never read, so the tool is started the same way however the launcher was
// called.
extern "C" [[noreturn]] void StartLauncherProcess() {
  ConsoleOutput output;
  OpenConsoleOutput(&output);
  const DWORD result = RunLaunchSequence(&output);
  // Nothing flushes at exit but this: the process ends right after it.
  FlushConsoleOutput(&output);
#if defined(DPLAUNCH_EXIT_WITH_TOOL_STATUS)
  // For a calling script: the tool's code, or the code of what kept it from
  // running; the lines tell the two apart.
  ExitProcess(result);
#else
  static_cast<void>(result);
  ExitProcess(0);
#endif
}
