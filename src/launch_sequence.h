#ifndef DPLAUNCH_LAUNCH_SEQUENCE_H
#define DPLAUNCH_LAUNCH_SEQUENCE_H

#include "launch_outcome.h"
#include "launch_record.h"
#include "package_tools.h"
#include "platform/console_output.h"

// Starts the build of the tool that suits the running Windows from the
// package, with its command name and then, if not empty, a blank and
// arguments as its command line; waits for it and writes its exit codes.
// Every failure is written where it happens. *record gets what the run
// looked for, tried and failed at, kept until ReleaseLaunchRecord.
LaunchOutcome RunLaunchSequence(ConsoleOutput* output, PackageTools tools, const wchar_t* arguments,
                                LaunchRecord* record);

// Gives the paths of a record back to the heap.
void ReleaseLaunchRecord(LaunchRecord* record);

#endif
