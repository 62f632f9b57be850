// Stands in for the two builds of the real installer tool in the Wine suite
// and the demo; built once as a 32-bit dpinst86.exe and once as a 64-bit
// dpinst64.exe. It writes what it saw to stand-in-record.txt in its current
// directory and ends as the environment asks:
//   STAND_IN_EXIT_CODE    process exit code (decimal or 0x hex), default 0
//   STAND_IN_THREAD_CODE  a different exit code for the primary thread
//   STAND_IN_SLEEP_MS     time to sleep before ending
//   STAND_IN_MARK         copied into the record, to show the environment
//                         reached it
//   STAND_IN_HANDLE       a handle value of the launcher's parent; the record
//                         says whether it works here
//   STAND_IN_ASK_KEYS     milliseconds: instead of all else, it asks for a key
//                         as a waiting launcher does and ends, that long after
//                         the first key, with the count of keys typed, so that
//                         the suite can see a windowed parent type once alone
// The record also names the program that was started, its arguments one by
// one, and counts the processes on the tool's console (0: it has none).
// Run as "dpinst86.exe --system-text CODE" it writes, to standard output, the
// bytes that the launcher writes to a file for that code's system text, so
// the suite can expect the text of the Windows it runs on; with
// --system-text-utf8 the text as UTF-8, as a terminal shows a console's.
// Run as "dpinst86.exe --short-path PATH" it writes PATH's short (8.3)
// form, as the platform gives it, in UTF-8.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::string ToUtf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) {
    return std::string();
  }
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
  result.resize(static_cast<std::size_t>(size - 1));
  return result;
}

bool ReadVariable(const wchar_t* name, std::wstring* value) {
  wchar_t buffer[512];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 512);
  if (length == 0 || length >= 512) {
    return false;
  }
  value->assign(buffer, length);
  return true;
}

DWORD ReadCode(const wchar_t* name, DWORD fallback) {
  std::wstring text;
  if (!ReadVariable(name, &text)) {
    return fallback;
  }
  return static_cast<DWORD>(std::wcstoul(text.c_str(), nullptr, 0));
}

void WriteBytes(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void WriteRecord(const std::string& record) {
  HANDLE file = CreateFileW(L"stand-in-record.txt", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ExitProcess(0x57A4D);  // shows in the exit-code lines as a broken stand-in
  }
  WriteBytes(file, record);
  CloseHandle(file);
}

int WriteSystemText(const wchar_t* codeText, bool utf8) {
  const DWORD code = static_cast<DWORD>(std::wcstoul(codeText, nullptr, 0));
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0x400, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) {
    return 1;
  }
  // Independently of the launcher's own code: Latin-1 or "?", LF as CR LF.
  std::string bytes;
  if (utf8) {
    bytes = ToUtf8(text);
    LocalFree(text);
    WriteBytes(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
    return 0;
  }
  for (const wchar_t* unit = text; *unit != L'\0'; ++unit) {
    if (*unit == L'\n') {
      bytes += "\r\n";
    } else {
      bytes += *unit <= 0xFF ? static_cast<char>(*unit) : '?';
    }
  }
  LocalFree(text);
  WriteBytes(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
  return 0;
}

// A handle that is ours would be the parent's signalled event, since a
// handle value names a different object, or none, in another process.
std::string TryParentHandle() {
  std::wstring text;
  if (!ReadVariable(L"STAND_IN_HANDLE", &text)) {
    return std::string();
  }
  HANDLE handle =
      reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::wcstoull(text.c_str(), nullptr, 10)));
  DWORD flags = 0;
  const bool usable =
      GetHandleInformation(handle, &flags) && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
  return usable ? "handle=usable\n" : "handle=unusable\n";
}

// The processes on the tool's console, first as soon as it starts, then
// once the count has settled. Wine adds a process to the console it joins a
// little after the process starts, and under load the tool can count itself
// alone on a console it shares; a console of its own stays at one, so a
// count of one is read again for a while. 0 is no console.
std::string CountConsoleProcesses() {
  DWORD processes[16];
  const DWORD first = GetConsoleProcessList(processes, 16);
  DWORD count = first;
  for (int tries = 0; count == 1 && tries < 40; ++tries) {
    Sleep(50);
    count = GetConsoleProcessList(processes, 16);
  }
  return "console-processes=" + std::to_string(count) + "\n" +
         "console-processes-at-start=" + std::to_string(first) + "\n";
}

DWORD WINAPI EndProcessAfterPrimaryThread(void* primaryThread) {
  WaitForSingleObject(static_cast<HANDLE>(primaryThread), INFINITE);
  ExitProcess(ReadCode(L"STAND_IN_EXIT_CODE", 0));
}

// Counts the keys typed on the console as the launcher reads them: once it
// has counted the processes on it, and has asked for a key, until MILLISECONDS
// after the first.
DWORD CountKeysAsked(DWORD milliseconds) {
  DWORD processes[2];
  GetConsoleProcessList(processes, 2);
  const wchar_t ask[] = L"Press any key to close this window.\n";
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), ask, sizeof(ask) / sizeof(ask[0]) - 1, &written,
                nullptr);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD keys = 0;
  ULONGLONG deadline = 0;
  for (;;) {
    DWORD left = INFINITE;
    if (keys != 0) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) {
        return keys;
      }
      left = static_cast<DWORD>(deadline - now);
    }
    if (WaitForSingleObject(input, left) != WAIT_OBJECT_0) {
      return keys;
    }
    INPUT_RECORD event;
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &event, 1, &read)) {
      return 0x57A4F;
    }
    if (read == 1 && event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) {
      if (keys++ == 0) {
        deadline = GetTickCount64() + milliseconds;
      }
    }
  }
}

}  // namespace

int wmain(int argumentCount, wchar_t** arguments) {
  const DWORD askKeys = ReadCode(L"STAND_IN_ASK_KEYS", 0);
  if (askKeys != 0) {
    return static_cast<int>(CountKeysAsked(askKeys));
  }
  if (argumentCount == 3 && std::wcscmp(arguments[1], L"--system-text") == 0) {
    return WriteSystemText(arguments[2], false);
  }
  if (argumentCount == 3 && std::wcscmp(arguments[1], L"--system-text-utf8") == 0) {
    return WriteSystemText(arguments[2], true);
  }
  if (argumentCount == 3 && std::wcscmp(arguments[1], L"--short-path") == 0) {
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(arguments[2], shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
      return 1;
    }
    WriteBytes(GetStdHandle(STD_OUTPUT_HANDLE), ToUtf8(shortPath));
    return 0;
  }

  wchar_t directory[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, directory);
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring mark;
  ReadVariable(L"STAND_IN_MARK", &mark);
  // The arguments as the C runtime parses them, as the real tool's own
  // parsing would see them.
  std::string vector = "argument-count=" + std::to_string(argumentCount - 1) + "\n";
  for (int i = 1; i < argumentCount; ++i) {
    vector += "argument-" + std::to_string(i) + "=" + ToUtf8(arguments[i]) + "\n";
  }
  WriteRecord("bits=" + std::to_string(sizeof(void*) * 8) + "\n" + "program=" + ToUtf8(program) +
              "\n" + "command-line=" + ToUtf8(GetCommandLineW()) + "\n" + vector +
              "directory=" + ToUtf8(directory) + "\n" + "mark=" + ToUtf8(mark.c_str()) + "\n" +
              CountConsoleProcesses() + TryParentHandle());

  const DWORD sleep = ReadCode(L"STAND_IN_SLEEP_MS", 0);
  if (sleep != 0) {
    Sleep(sleep);
  }
  WriteRecord("ended\n");

  std::wstring threadCode;
  if (ReadVariable(L"STAND_IN_THREAD_CODE", &threadCode)) {
    // The primary thread ends first with its own code; a second thread,
    // waiting for it, then ends the process with the process code.
    HANDLE primary = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &primary,
                         SYNCHRONIZE, FALSE, 0) ||
        CreateThread(nullptr, 0, EndProcessAfterPrimaryThread, primary, 0, nullptr) == nullptr) {
      ExitProcess(0x57A4E);
    }
    ExitThread(ReadCode(L"STAND_IN_THREAD_CODE", 0));
  }
  ExitProcess(ReadCode(L"STAND_IN_EXIT_CODE", 0));
}
