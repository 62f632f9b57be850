#include "exit_status.h"
#include "launch_sequence.h"
#include "launcher_arguments.h"
#if defined(DPLAUNCH_KEY_WAIT_RULE)
#include "key_wait.h"
#endif
#include "platform/console_output.h"
// The tool's builds as the build names them, written by the configure from
// the settings table; the ARM64 one only where the package has it.
#include "tool_names.h"
#if defined(DPLAUNCH_TOOL_ARM64_PATH)
#include "native_machine.h"
#endif

// The rules the build was configured with; the defaults keep the status 0
// and a byte per unit in files and pipes. A launcher that never waits for a
// key is built without the wait, and imports none of what it calls.
#if !defined(DPLAUNCH_EXIT_STATUS_RULE)
#define DPLAUNCH_EXIT_STATUS_RULE kExitStatusZero
#endif
#if !defined(DPLAUNCH_FILE_TEXT_RULE)
#define DPLAUNCH_FILE_TEXT_RULE kFileTextLatin1
#endif

// The process starts here, with no C runtime before it: nothing but the
// launcher's own code runs in its name, elevated or not.
extern "C" [[noreturn]] void StartLauncherProcess() {
  ConsoleOutput output;
  OpenConsoleOutput(&output, DPLAUNCH_FILE_TEXT_RULE);
#if defined(DPLAUNCH_FORWARD_ARGUMENTS)
  // For unattended installs: the tool's silent switches reach it as given.
  const wchar_t* arguments = FindLauncherArguments(GetCommandLineW());
#else
  // The command line is never read, so the tool is started the same way
  // however the launcher was called.
  const wchar_t* arguments = L"";
#endif
#if defined(DPLAUNCH_TOOL_ARM64_PATH)
  // On ARM64 Windows the package's ARM64 build goes in the 64-bit one's
  // place, looked for in the same places; the choice is built only into a
  // launcher whose package has one.
  PackageTools tools = {{DPLAUNCH_TOOL_64_PATH, DPLAUNCH_TOOL_64_COMMAND},
                        {DPLAUNCH_TOOL_86_PATH, DPLAUNCH_TOOL_86_COMMAND}};
  // Only a launcher that waits tells the person which builds it looked for.
  [[maybe_unused]] const bool onArm64 =
      ChooseArm64Tool(&tools, {DPLAUNCH_TOOL_ARM64_PATH, DPLAUNCH_TOOL_ARM64_COMMAND});
#else
  const PackageTools tools = {{DPLAUNCH_TOOL_64_PATH, DPLAUNCH_TOOL_64_COMMAND},
                              {DPLAUNCH_TOOL_86_PATH, DPLAUNCH_TOOL_86_COMMAND}};
#endif
  LaunchRecord record;
  const LaunchOutcome outcome = RunLaunchSequence(&output, tools, arguments, &record);
  // Nothing flushes at exit but this: the process ends right after it.
  FlushConsoleOutput(&output);
#if defined(DPLAUNCH_KEY_WAIT_RULE)
  // After every line, so the wait changes none of them, nor the status.
#if defined(DPLAUNCH_TOOL_ARM64_PATH)
  // Beside the ARM64 build, the x64 one tells a package from a launcher
  // alone.
  WaitForKeyBeforeClosing(&output, DPLAUNCH_KEY_WAIT_RULE, outcome, &record,
                          onArm64                                   ? DPLAUNCH_TOOL_64_PATH
                          : record.packagePath == tools.tool64.path ? tools.tool86.path
                                                                    : tools.tool64.path);
#else
  WaitForKeyBeforeClosing(
      &output, DPLAUNCH_KEY_WAIT_RULE, outcome, &record,
      record.packagePath == tools.tool64.path ? tools.tool86.path : tools.tool64.path);
#endif
#endif
  ReleaseLaunchRecord(&record);
  ExitProcess(SelectExitStatus(DPLAUNCH_EXIT_STATUS_RULE, outcome));
}
