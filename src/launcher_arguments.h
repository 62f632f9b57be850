#ifndef DPLAUNCH_LAUNCHER_ARGUMENTS_H
#define DPLAUNCH_LAUNCHER_ARGUMENTS_H

// What follows the program name in commandLine, and the blanks and tabs
// after it, exactly as given: nothing is unquoted, re-quoted or dropped. The
// name is the first token, from an opening quote to the closing one (or the
// end), else up to the first blank or tab. Points into commandLine; at its
// terminator when there are no arguments.
const wchar_t* FindLauncherArguments(const wchar_t* commandLine);

#endif
