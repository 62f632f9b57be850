#include "launcher_arguments.h"

static bool IsBlank(wchar_t unit) { return unit == L' ' || unit == L'\t'; }

const wchar_t* FindLauncherArguments(const wchar_t* commandLine) {
  const wchar_t* position = commandLine;
  if (*position == L'"') {
    ++position;
    while (*position != L'\0' && *position != L'"') {
      ++position;
    }
    if (*position == L'"') {
      ++position;
    }
  } else {
    while (*position != L'\0' && !IsBlank(*position)) {
      ++position;
    }
  }
  while (IsBlank(*position)) {
    ++position;
  }
  return position;
}
