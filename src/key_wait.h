#ifndef DPLAUNCH_KEY_WAIT_H
#define DPLAUNCH_KEY_WAIT_H

#include "launch_outcome.h"
#include "launch_record.h"
#include "platform/console_output.h"

enum KeyWaitRule {
  kKeyWaitNever,
  kKeyWaitAfterFailure,  // a failing call was reported, or no tool ran to its end
  kKeyWaitAlways
};

// Keeps a run's lines on screen where they would vanish with the window:
// when the rule asks for it and the launcher is alone in a visible console
// window of its own, with its input and output there, on an interactive
// window station, it writes what a person can do about the run's failure,
// if any, then a line saying that a key closes the window, and waits for a
// key press. Everywhere else it returns at once and writes nothing.
// otherTool is the path of the build of the tool that the run did not choose.
void WaitForKeyBeforeClosing(ConsoleOutput* output, KeyWaitRule rule, LaunchOutcome outcome,
                             const LaunchRecord* record, const wchar_t* otherTool);

#endif
