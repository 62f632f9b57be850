#ifndef DPLAUNCH_FAILURE_ADVICE_H
#define DPLAUNCH_FAILURE_ADVICE_H

#include "launch_outcome.h"
#include "launch_record.h"
#include "platform/console_output.h"

// For a person who waits at the launcher's window after a failure: a few
// lines in plain words that say what failed and what to do, naming the
// files and folders as the run built them. Nothing for a run that did not
// fail, nor for a failure that a person can do nothing about. otherTool is
// the path of the tool's other build, which a package holds beside it.
void WriteFailureAdvice(ConsoleOutput* output, LaunchOutcome outcome, const LaunchRecord* record,
                        const wchar_t* otherTool);

#endif
