// The launcher run as its process entry runs it, for the tests against the
// fake kernel: output opened, the sequence, output flushed, the wait for a
// key with the build the run did not choose, the record released.
#ifndef DPLAUNCH_TESTS_LAUNCHER_RUN_H
#define DPLAUNCH_TESTS_LAUNCHER_RUN_H

#include "key_wait.h"
#include "launch_sequence.h"

// What the sequence gave; rule kKeyWaitNever runs it as a launcher built
// without the wait.
inline LaunchOutcome RunAsProcessEntry(FileText text, const wchar_t* arguments,
                                       const PackageTools& tools, KeyWaitRule rule) {
  ConsoleOutput output;
  OpenConsoleOutput(&output, text);
  LaunchRecord record;
  const LaunchOutcome outcome = RunLaunchSequence(&output, tools, arguments, &record);
  FlushConsoleOutput(&output);
  const wchar_t* other =
      record.packagePath == tools.tool64.path ? tools.tool86.path : tools.tool64.path;
  WaitForKeyBeforeClosing(&output, rule, outcome, &record, other);
  ReleaseLaunchRecord(&record);
  return outcome;
}

#endif
