#include "launch_sequence.h"
#include "platform/console_output.h"

// Arguments and environment are left unread by design: the tool is started
// exactly the same way however the launcher was called.
int wmain(int /*argumentCount*/, wchar_t** /*arguments*/, wchar_t** /*environment*/) {
  ConsoleOutput output;
  OpenConsoleOutput(&output);
  RunLaunchSequence(&output);
  FlushConsoleOutput(&output);
  return 0;
}
