// For the windowed parent of the Wine suite, apart so that the host's unit
// tests hold it: when a read of a console screen counts.
#ifndef DPLAUNCH_TESTS_WINDOWS_SCREEN_SETTLE_H
#define DPLAUNCH_TESTS_WINDOWS_SCREEN_SETTLE_H

// Wine's console can hand back rows that it has not drawn yet, blank, and
// an attach that fails as the launcher ends reads nothing: so a read counts
// only when it is not empty and agrees with the read before it. *previous
// keeps each read for the next; *screen gets the one that counts, and keeps
// the last that did otherwise. Whether this one counts.
template <typename Text>
bool TakeSettledScreen(const Text& seen, Text* previous, Text* screen) {
  const bool settled = !seen.empty() && seen == *previous;
  *previous = seen;
  if (settled) {
    *screen = seen;
  }
  return settled;
}

#endif
