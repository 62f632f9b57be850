#include "key_wait.h"

#include "failure_advice.h"
#include "platform/exported_function.h"

typedef HWND(WINAPI* GetConsoleWindowFunction)();
typedef DWORD(WINAPI* GetConsoleProcessListFunction)(LPDWORD list, DWORD count);
typedef BOOL(WINAPI* IsWindowVisibleFunction)(HWND window);
typedef HWINSTA(WINAPI* GetProcessWindowStationFunction)();
typedef BOOL(WINAPI* GetUserObjectInformationWFunction)(HANDLE object, int index, PVOID information,
                                                        DWORD length, LPDWORD needed);

// The calls newer than the oldest kernels, looked up rather than imported,
// so that the launcher still loads where they are missing: the first two
// from kernel32, the rest from user32.
enum {
  kConsoleWindow,
  kConsoleProcessList,
  kWindowVisible,
  kProcessWindowStation,
  kUserObjectInformation,
  kNewerCallCount
};
static const char* const kNewerCallNames[kNewerCallCount] = {
    "GetConsoleWindow", "GetConsoleProcessList", "IsWindowVisible", "GetProcessWindowStation",
    "GetUserObjectInformationW"};

// The keys that press nothing alone, a bit each: Shift, Ctrl, Alt, Caps
// Lock, the Windows keys, Num Lock, Scroll Lock and their left and right
// forms.
static const BYTE kLoneKeys[32] = {0, 0, 0x17, 0, 0,    0, 0, 0, 0, 0, 0, 0x18, 0, 0, 0, 0,
                                   0, 0, 0x03, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0};

// Whether the console is a window that a person sees and that closes, with
// the lines in it, when the launcher ends. Where a call is missing, nobody
// can tell, and the launcher ends as it always has.
static bool IsOwnVisibleConsole(HMODULE kernel32, HMODULE user32) {
  FARPROC calls[kNewerCallCount];
  for (int i = 0; i < kNewerCallCount; ++i) {
    calls[i] = GetProcAddress(i < kWindowVisible ? kernel32 : user32, kNewerCallNames[i]);
    if (calls[i] == nullptr) {
      return false;
    }
  }
  // A terminal's console has a window too, but an invisible one.
  HWND window = AsFunction<GetConsoleWindowFunction>(calls[kConsoleWindow])();
  if (window == nullptr || !AsFunction<IsWindowVisibleFunction>(calls[kWindowVisible])(window)) {
    return false;
  }
  // A shell or another program on the console keeps the window open after
  // the launcher ends; a count of 0 is a failed query.
  DWORD processes[2];
  if (AsFunction<GetConsoleProcessListFunction>(calls[kConsoleProcessList])(processes, 2) != 1) {
    return false;
  }
  // A service's window station shows no one anything; the query fails on
  // no station at all.
  HWINSTA station = AsFunction<GetProcessWindowStationFunction>(calls[kProcessWindowStation])();
  USEROBJECTFLAGS flags;
  DWORD needed = 0;
  return AsFunction<GetUserObjectInformationWFunction>(calls[kUserObjectInformation])(
             station, UOI_FLAGS, &flags, sizeof(flags), &needed) &&
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

// A key going down; not its release, nor a key that presses nothing alone.
static bool IsKeyPress(const INPUT_RECORD* record) {
  const WORD key = record->Event.KeyEvent.wVirtualKeyCode;
  return record->EventType == KEY_EVENT && record->Event.KeyEvent.bKeyDown &&
         (key > 0xFF || ((kLoneKeys[key >> 3] >> (key & 7)) & 1) == 0);
}

// Kept out of the entry: inlined there, it takes the code past another
// file block.
[[gnu::noinline]] void WaitForKeyBeforeClosing(ConsoleOutput* output, KeyWaitRule rule,
                                               LaunchOutcome outcome, const LaunchRecord* record,
                                               const wchar_t* otherTool) {
  if (rule == kKeyWaitNever || (rule == kKeyWaitAfterFailure && outcome.end == kToolEnded)) {
    return;
  }
  // The lines and the key must both be on the console a person sees; the
  // mode query fails on no handle or one that is no console.
  DWORD mode = 0;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (output->kind != kOutputConsole || !GetConsoleMode(input, &mode)) {
    return;
  }
  // Already loaded into every process, so the lookup takes no reference.
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) {
    return;
  }
  // A known DLL: Windows loads it from the system folder alone, never from
  // the package or the current directory.
  HMODULE user32 = LoadLibraryW(L"user32.dll");
  if (user32 == nullptr) {
    return;
  }
  // Keys pressed while the tool ran were meant for it, not for this.
  if (IsOwnVisibleConsole(kernel32, user32) && FlushConsoleInputBuffer(input)) {
    // Only here, where a person reads the window before it closes.
    WriteFailureAdvice(output, outcome, record, otherTool);
    WriteFormatted(output, "Press any key to close this window.\n");
    INPUT_RECORD event;
    DWORD read = 0;
    // A failed read means the console is gone, and nobody is left to wait for.
    while (ReadConsoleInputW(input, &event, 1, &read)) {
      if (read == 1 && IsKeyPress(&event)) {
        break;
      }
    }
  }
  FreeLibrary(user32);
}
