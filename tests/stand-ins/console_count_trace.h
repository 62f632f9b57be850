// For the windowed parent of the Wine suite, apart so that the host's unit
// tests hold it: when Wine's trace shows that a launcher has counted the
// processes on its console.
#ifndef DPLAUNCH_TESTS_WINDOWS_CONSOLE_COUNT_TRACE_H
#define DPLAUNCH_TESTS_WINDOWS_CONSOLE_COUNT_TRACE_H

#include <cstdio>
#include <string>

// Whether TEXT, Wine's trace (WINEDEBUG=+pid,+console) read so far, shows
// that process PROCESS_ID has counted the processes on its console: the
// count that decides whether it waits has been taken, and attaching no
// longer changes it. Wine traces GetConsoleProcessList as the call begins,
// before the count is taken, so only a console write of the same thread
// after it shows that the call has returned; a launcher that waits writes
// its advice and wait line so.
inline bool ShowsConsoleCounted(const std::string& text, unsigned long processId) {
  // A line ahead of the first, so that every line starts after one.
  const std::string lines = "\n" + text;
  char start[16];
  std::snprintf(start, sizeof(start), "\n%04lx:", processId);
  std::string thread;
  for (std::string::size_type at = lines.find(start); at != std::string::npos;
       at = lines.find(start, at + 1)) {
    const std::string line = lines.substr(at + 1, lines.find('\n', at + 1) - at - 1);
    // "pid:tid:", the thread that made the call.
    const std::string caller = line.substr(0, line.find(':', 5) + 1);
    if (thread.empty() && line.find(":trace:console:GetConsoleProcessList ") != std::string::npos) {
      thread = caller;
    } else if (!thread.empty() && caller == thread &&
               line.find(":trace:console:WriteConsoleW ") != std::string::npos) {
      return true;
    }
  }
  return false;
}

#endif
