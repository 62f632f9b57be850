/*
 * Plays the Windows calls that a launcher makes, under the platform's own names, so that a test
 * can choose each answer and read back what was asked. One shared FakeKernel holds both sides: a
 * test sets its fields, runs the code under test, and then reads the recorded calls, arguments,
 * output and counts. Each platform function logs its name first, so the log holds failed calls
 * too, in call order. Console, window and WOW64 functions are reached only through GetProcAddress,
 * which hands out the private versions by module and name. ResetFake releases what the code under
 * test left allocated and puts back the defaults, so it belongs before each test.
 */
#include "fake_kernel.h"

#include <cstdlib>
#include <cstring>

namespace {

// Built on first use and kept for the whole run, so state carries over from one test to the next
// until ResetFake replaces it.
FakeKernel& Instance() {
  static FakeKernel kernel;
  return kernel;
}

void Record(const char* name) { Instance().calls.push_back(name); }

// Makes a recognisable handle that points at nothing. The fakes only compare such handles and
// never follow them.
HANDLE FakeHandle(std::uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

// The number returned is set apart from the folder's text, so a test can claim a length or a
// needed size that does not match the text.
UINT FakeGetSystemWow64DirectoryW(LPWSTR buffer, UINT size) {
  FakeKernel& fake = Instance();
  Record("GetSystemWow64DirectoryW");
  fake.wow64DirectorySizeGiven = size;
  if (fake.wow64DirectoryResult == 0) {
    fake.lastError = fake.wow64DirectoryError;
    return 0;
  }
  // Touch the whole buffer, so a buffer smaller than the size given shows.
  for (UINT i = 0; i < size; ++i) {
    buffer[i] = L'\0';
  }
  // A result of size or more means that the buffer was too small, so it stays all zeros. Otherwise
  // at most result characters are copied, and the zeros written above end the text.
  if (fake.wow64DirectoryResult < size) {
    for (UINT i = 0; i < fake.wow64DirectoryResult && i < fake.wow64Directory.size(); ++i) {
      buffer[i] = static_cast<WCHAR>(fake.wow64Directory[i]);
    }
  }
  return fake.wow64DirectoryResult;
}

// A folder's query as the kernel answers it: the length where the folder
// fits with its terminator, else the size needed; 0 with error where that
// is non-zero.
UINT AnswerFolderQuery(const std::u16string& folder, DWORD error, LPWSTR buffer, UINT size) {
  if (error != 0) {
    Instance().lastError = error;
    return 0;
  }
  const UINT length = static_cast<UINT>(folder.size());
  // Equality counts as too small, since the terminator needs a place. The 10 characters of
  // C:\Windows fit a size of 11 and return 10, while a size of 10 writes nothing and returns 11.
  if (length >= size) {
    return length + 1;
  }
  for (UINT i = 0; i < length; ++i) {
    buffer[i] = static_cast<WCHAR>(folder[i]);
  }
  buffer[length] = L'\0';
  return length;
}

// The two machine values are written only on success, so a caller that reads them after a failure
// sees what it put there itself.
BOOL FakeIsWow64Process2(HANDLE process, USHORT* processMachine, USHORT* nativeMachine) {
  FakeKernel& fake = Instance();
  Record("IsWow64Process2");
  fake.wow64Process2Handle = process;
  if (!fake.wow64Process2Succeeds) {
    fake.lastError = fake.wow64Process2Error;
    return FALSE;
  }
  *processMachine = fake.processMachine;
  *nativeMachine = fake.nativeMachine;
  return TRUE;
}

// Finds %1 to %9 anywhere in the text. "%1 is not valid" has one; "50% done" has none, and a
// percent sign at the very end is not looked past.
bool HasInsertSequence(const std::u16string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
      return true;
    }
  }
  return false;
}

// The attributes of path in the fake's files, as GetFileAttributesW gives
// them.
DWORD AttributesOf(const std::u16string& path) {
  const auto file = Instance().files.find(path);
  return file == Instance().files.end() ? INVALID_FILE_ATTRIBUTES : file->second;
}

// A write that succeeds with nothing taken, as a non-blocking pipe's can.
// After 100 in a row it fails instead, so a writer that keeps trying ends
// and shows in the count rather than hanging the test.
bool TakeNothing(DWORD* count) {
  FakeKernel& fake = Instance();
  *count = 0;
  // WriteFile and WriteConsoleW share this count. The first 100 calls return true with a count of
  // 0, and the 101st returns false.
  ++fake.writesTakingNothing;
  if (fake.writesTakingNothing > 100) {
    fake.lastError = 232;
    return false;
  }
  return true;
}

// Lets a test hide single exports by name, on top of the flags that some exports have of their
// own.
bool ExportMissing(const char* name) {
  for (const std::string& missing : Instance().missingExports) {
    if (missing == name) {
      return true;
    }
  }
  return false;
}

HWND FakeGetConsoleWindow() {
  Record("GetConsoleWindow");
  return Instance().consoleWindow;
}

// Returns the full number of processes even when the list is shorter, as the platform does, and
// fills only what fits. With 3 processes and room for 2, it writes 100 and 101 and returns 3.
DWORD FakeGetConsoleProcessList(LPDWORD list, DWORD count) {
  FakeKernel& fake = Instance();
  Record("GetConsoleProcessList");
  if (fake.consoleProcesses == 0) {
    fake.lastError = 87;
    return 0;
  }
  for (DWORD i = 0; i < fake.consoleProcesses && i < count; ++i) {
    list[i] = 100 + i;
  }
  return fake.consoleProcesses;
}

// Only the console's own window can be visible. Another handle gives FALSE whatever the flag says.
BOOL FakeIsWindowVisible(HWND window) {
  Record("IsWindowVisible");
  return window == Instance().consoleWindow && Instance().consoleWindowVisible ? TRUE : FALSE;
}

// The handle value must match the one that FakeGetUserObjectInformationW accepts, or its query
// fails.
HWINSTA FakeGetProcessWindowStation() {
  Record("GetProcessWindowStation");
  return Instance().windowStationPresent ? FakeHandle(0x8000) : nullptr;
}

// The needed size is written before any check, so it is set on failure too, and the pointer to it
// must not be null.
BOOL FakeGetUserObjectInformationW(HANDLE object, int index, PVOID information, DWORD length,
                                   LPDWORD needed) {
  FakeKernel& fake = Instance();
  Record("GetUserObjectInformationW");
  *needed = sizeof(USEROBJECTFLAGS);
  if (!fake.windowStationQuerySucceeds || object != FakeHandle(0x8000) || index != UOI_FLAGS ||
      length < sizeof(USEROBJECTFLAGS)) {
    fake.lastError = 87;
    return FALSE;
  }
  USEROBJECTFLAGS* flags = static_cast<USEROBJECTFLAGS*>(information);
  flags->fInherit = FALSE;
  flags->fReserved = FALSE;
  flags->dwFlags = fake.windowStationFlags;
  return TRUE;
}

// One row of GetProcAddress's table. A null address means that the export is absent.
struct FakeExport {
  HMODULE module;
  const char* name;
  FARPROC address;
};

// Gives functions of unlike signatures one type for the table. The step through void (*)() is the
// form that compilers accept without a warning about mismatched function types. The caller must
// cast back to the true signature before calling.
template <typename Function>
FARPROC AsFarProc(Function function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

FakeKernel& Fake() { return Instance(); }

// Must release leftovers first: the assignment of a new FakeKernel drops the lists that hold the
// only record of them. After it, the defaults describe a run in which the calls succeed.
void ResetFake() {
  FakeKernel& fake = Instance();
  for (LPWSTR text : fake.messagesHandedOut) {
    bool released = false;
    // LocalFree leaves a freed text in messagesHandedOut, so the list of freed handles is what
    // prevents a second free here.
    for (HLOCAL freed : fake.localFreed) {
      released = released || freed == text;
    }
    if (!released) {
      std::free(text);
    }
  }
  // HeapFree marks a freed block but keeps its record, so only blocks with no free yet are
  // released.
  for (const FakeAllocation& allocation : fake.allocations) {
    if (allocation.frees == 0) {
      std::free(allocation.memory);
    }
  }
  fake = FakeKernel{};
  fake.kernel32Present = true;
  fake.wow64ExportPresent = true;
  fake.windowsDirectory = u"C:\\Windows";
  fake.systemDirectory = u"C:\\Windows\\system32";
  fake.wow64Directory = u"C:\\Windows\\SysWOW64";
  fake.wow64DirectoryResult = static_cast<UINT>(fake.wow64Directory.size());
  // An x64 Windows 10 or later, where the x86 launcher runs under WOW64.
  fake.wow64Process2Present = true;
  fake.wow64Process2Succeeds = true;
  fake.processMachine = 0x14C;
  fake.nativeMachine = 0x8664;
  fake.messageAvailable = true;
  fake.messageText = u"The system cannot find the file specified.\r\n";
  fake.messageError = 317;
  fake.heap = FakeHandle(0x1000);
  fake.heapAvailable = true;
  // The largest size_t, so in practice no limit. A test lowers it to make HeapAlloc fail after a
  // chosen number of blocks.
  fake.allocationsAllowed = static_cast<std::size_t>(-1);
  fake.launcherPath = u"C:\\package\\dplaunch.exe";
  fake.files = {{u"C:\\package\\dpinst64.exe", FILE_ATTRIBUTE_ARCHIVE},
                {u"C:\\package\\dpinst86.exe", FILE_ATTRIBUTE_ARCHIVE}};
  // Ends in a backslash, as GetTempPathW's answer does, while the other folders here do not.
  fake.temporaryFolder = u"C:\\Users\\Ann\\AppData\\Local\\Temp\\";
  fake.currentDirectory = u"C:\\package";
  fake.createProcessSucceeds = true;
  fake.processHandle = FakeHandle(0x2000);
  fake.threadHandle = FakeHandle(0x3000);
  fake.waitResult = WAIT_OBJECT_0;
  fake.processExitSucceeds = true;
  fake.threadExitSucceeds = true;
  fake.closeSucceeds = true;
  fake.stdoutHandle = FakeHandle(0x4000);
  fake.stdoutType = FILE_TYPE_PIPE;
  fake.stdinHandle = FakeHandle(0x4100);
  fake.consoleWindow = FakeHandle(0x9000);
  // Two attached processes mean that the console is shared, for example with the shell that
  // started the launcher. MakeOwnConsoleWindow sets 1 for a console that the launcher has to
  // itself.
  fake.consoleProcesses = 2;
  fake.user32Present = true;
  fake.windowStationPresent = true;
  fake.windowStationQuerySucceeds = true;
  fake.windowStationFlags = WSF_VISIBLE;
  fake.flushSucceeds = true;
}

// Sets up a visible console with the caller as its only process and with both standard handles on
// it. Call it after ResetFake, which would undo it.
void MakeOwnConsoleWindow() {
  FakeKernel& fake = Instance();
  MakeStdoutAConsole();
  fake.stdinConsole = true;
  fake.consoleWindowVisible = true;
  fake.consoleProcesses = 1;
}

// Builds one record for the input or inputBeforeFlush lists that ReadConsoleInputW serves. A full
// key press takes two, one with down true and one with down false.
INPUT_RECORD KeyEvent(WORD virtualKey, bool down) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  return record;
}

// Only the type is set and the rest is zero, for input that a reader waiting for a key has to pass
// over.
INPUT_RECORD OtherEvent(WORD eventType) {
  INPUT_RECORD record = {};
  record.EventType = eventType;
  return record;
}

// Both fields must change together: GetFileType answers from stdoutType, and GetConsoleMode and
// WriteConsoleW from stdoutConsole.
void MakeStdoutAConsole() {
  Instance().stdoutType = FILE_TYPE_CHAR;
  Instance().stdoutConsole = true;
}

// Copies unit by unit up to the terminator, so the text must be non-null and terminated.
std::u16string ToU16(const wchar_t* text) {
  std::u16string result;
  for (; *text != L'\0'; ++text) {
    result.push_back(static_cast<char16_t>(*text));
  }
  return result;
}

// Keeps the low byte of each unit, so the result equals the text only where its units fit in one
// byte, as ASCII does.
std::string ToBytes(const std::u16string& text) {
  std::string result;
  for (char16_t unit : text) {
    result.push_back(static_cast<char>(unit));
  }
  return result;
}

// Gives the kernel32 handle for any name asked. The name is only recorded, so a test has to check
// moduleNameAsked itself.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  FakeKernel& fake = Instance();
  Record("GetModuleHandleW");
  fake.moduleNameAsked = ToU16(lpModuleName);
  if (!fake.kernel32Present) {
    fake.lastError = 126;
    return nullptr;
  }
  return FakeHandle(0x7000);
}

// Records the name before looking it up, so exportsAsked also holds names that were refused.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  FakeKernel& fake = Instance();
  Record("GetProcAddress");
  fake.procedureNameAsked = lpProcName;
  fake.exportsAsked.push_back(lpProcName);
  // These two values must stay equal to what GetModuleHandleW and LoadLibraryW return, or no
  // lookup can succeed.
  const HMODULE kernel32 = FakeHandle(0x7000);
  const HMODULE user32 = FakeHandle(0x7100);
  // Built anew on each call, so a change to the present flags takes effect at the next lookup.
  const FakeExport exports[] = {
      {kernel32, "GetSystemWow64DirectoryW",
       fake.wow64ExportPresent ? AsFarProc(&FakeGetSystemWow64DirectoryW) : nullptr},
      {kernel32, "GetConsoleWindow", AsFarProc(&FakeGetConsoleWindow)},
      {kernel32, "IsWow64Process2",
       fake.wow64Process2Present ? AsFarProc(&FakeIsWow64Process2) : nullptr},
      {kernel32, "GetConsoleProcessList", AsFarProc(&FakeGetConsoleProcessList)},
      {user32, "IsWindowVisible", AsFarProc(&FakeIsWindowVisible)},
      {user32, "GetProcessWindowStation", AsFarProc(&FakeGetProcessWindowStation)},
      {user32, "GetUserObjectInformationW", AsFarProc(&FakeGetUserObjectInformationW)},
  };
  for (const FakeExport& known : exports) {
    // An export asked of the wrong module, switched off by its flag or listed in missingExports
    // fails in the same way.
    if (known.module == hModule && fake.procedureNameAsked == known.name &&
        known.address != nullptr && !ExportMissing(known.name)) {
      return known.address;
    }
  }
  fake.lastError = 127;
  return nullptr;
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
  FakeKernel& fake = Instance();
  Record("LoadLibraryW");
  fake.libraryAsked = ToU16(lpLibFileName);
  // The name must match exactly, letter case included. "USER32.DLL" is refused.
  if (!fake.user32Present || fake.libraryAsked != u"user32.dll") {
    fake.lastError = 126;
    return nullptr;
  }
  ++fake.librariesLoaded;
  return FakeHandle(0x7100);
}

BOOL FreeLibrary(HMODULE hLibModule) {
  FakeKernel& fake = Instance();
  Record("FreeLibrary");
  // Frees may not outnumber loads. After one load the first free succeeds and a second fails, so a
  // test can compare the two counts to find a library left loaded.
  if (hLibModule != FakeHandle(0x7100) || fake.librariesFreed >= fake.librariesLoaded) {
    fake.lastError = 6;
    return FALSE;
  }
  ++fake.librariesFreed;
  return TRUE;
}

BOOL FlushConsoleInputBuffer(HANDLE hConsoleInput) {
  FakeKernel& fake = Instance();
  Record("FlushConsoleInputBuffer");
  if (!fake.flushSucceeds || hConsoleInput != fake.stdinHandle || !fake.stdinConsole) {
    fake.lastError = 6;
    return FALSE;
  }
  // From here on ReadConsoleInputW skips what is left of inputBeforeFlush, and events in input are
  // still served.
  fake.flushed = true;
  return TRUE;
}

// The upper-case letter of a lower-case one in Latin and Cyrillic, as a
// comparison that ignores case sees it.
static char16_t FoldLetterCase(char16_t unit) {
  // Lower and upper case lie 0x20 apart in these ranges, so 0xE9 becomes 0xC9 and 0x430 becomes
  // 0x410. 0xF7 is the division sign and has no case, so it is left out.
  if ((unit >= u'a' && unit <= u'z') || (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) ||
      (unit >= 0x430 && unit <= 0x44F)) {
    return static_cast<char16_t>(unit - 0x20);
  }
  // This Cyrillic row lies 0x50 above its capitals: 0x451 becomes 0x401.
  if (unit >= 0x450 && unit <= 0x45F) {
    return static_cast<char16_t>(unit - 0x50);
  }
  return unit;
}

// text with each letter folded as a comparison that ignores case sees it.
static std::u16string FoldText(std::u16string text) {
  for (char16_t& unit : text) {
    unit = FoldLetterCase(unit);
  }
  return text;
}

UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  Record("GetWindowsDirectoryW");
  return AnswerFolderQuery(Instance().windowsDirectory, Instance().windowsDirectoryError, lpBuffer,
                           uSize);
}

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  Record("GetSystemDirectoryW");
  return AnswerFolderQuery(Instance().systemDirectory, Instance().systemDirectoryError, lpBuffer,
                           uSize);
}

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  FakeKernel& fake = Instance();
  Record("GetTempPathW");
  if (fake.temporaryFolderError != 0) {
    fake.lastError = fake.temporaryFolderError;
    return 0;
  }
  const DWORD length = static_cast<DWORD>(fake.temporaryFolder.size());
  // Too small: nothing written, and the size needed with the terminator.
  if (length >= nBufferLength) {
    return length + 1;
  }
  for (DWORD i = 0; i < length; ++i) {
    lpBuffer[i] = static_cast<WCHAR>(fake.temporaryFolder[i]);
  }
  lpBuffer[length] = L'\0';
  return length;
}

// Swaps long leading folders for their short forms. A path that no form matches comes back
// unchanged.
DWORD GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) {
  FakeKernel& fake = Instance();
  Record("GetShortPathNameW");
  if (fake.shortFormError != 0) {
    fake.lastError = fake.shortFormError;
    return 0;
  }
  std::u16string path = ToU16(lpszLongPath);
  // Each form is tried on the path as the forms before it left it, so a form for a deeper folder
  // must be written with any short parent that was already put in.
  for (const auto& form : fake.shortForms) {
    const std::size_t length = form.first.size();
    // The match must end at a backslash or at the path's end. A form for C:\Long changes
    // C:\Long\a.exe but leaves C:\Longer\a.exe alone.
    if (FoldText(path.substr(0, length)) == FoldText(form.first) &&
        (path.size() == length || path[length] == u'\\')) {
      path = form.second + path.substr(length);
    }
  }
  if (path.size() >= cchBuffer) {
    return static_cast<DWORD>(path.size() + 1);
  }
  for (std::size_t i = 0; i < path.size(); ++i) {
    lpszShortPath[i] = static_cast<WCHAR>(path[i]);
  }
  lpszShortPath[path.size()] = L'\0';
  return static_cast<DWORD>(path.size());
}

namespace {

// The entries that a search found, and how many of them were handed out.
struct FakeSearch {
  std::vector<std::pair<std::u16string, DWORD>> entries;
  // Index of the entry to hand out next. The search is used up when it equals the number of
  // entries.
  std::size_t next;
};
// Holds the open searches by handle. FindFirstFileW adds one, TakeEntry moves it on and FindClose
// removes it.
std::map<HANDLE, FakeSearch>& Searches() {
  static std::map<HANDLE, FakeSearch> searches;
  return searches;
}

// Hands out a search's next entry, false when none is left.
bool TakeEntry(HANDLE search, LPWIN32_FIND_DATAW found) {
  // at() throws for a handle with no open search, so using one after FindClose ends in an
  // exception rather than in a wrong entry.
  FakeSearch& entries = Searches().at(search);
  if (entries.next == entries.entries.size()) {
    Instance().lastError = ERROR_NO_MORE_FILES;
    return false;
  }
  const auto& entry = entries.entries[entries.next++];
  *found = WIN32_FIND_DATAW{};
  found->dwFileAttributes = entry.second;
  // Stops one short of MAX_PATH. The structure was zeroed just above, so the name stays terminated
  // even when it is cut.
  for (std::size_t i = 0; i < entry.first.size() && i + 1 < MAX_PATH; ++i) {
    found->cFileName[i] = static_cast<WCHAR>(entry.first[i]);
  }
  return true;
}

}  // namespace

// Understands one wildcard, a * at the start of the name. A * elsewhere, or a ?, is compared as an
// ordinary character.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  FakeKernel& fake = Instance();
  Record("FindFirstFileW");
  const std::u16string pattern = ToU16(lpFileName);
  const std::size_t split = pattern.rfind(u'\\');
  const std::u16string folder = FoldText(pattern.substr(0, split + 1));
  const std::u16string name = FoldText(pattern.substr(split + 1));
  const bool anyStart = !name.empty() && name[0] == u'*';
  const std::u16string end = anyStart ? name.substr(1) : name;
  FakeSearch search{{}, 0};
  for (const auto& file : fake.files) {
    const std::u16string path = FoldText(file.first);
    // Keeps only files directly in the folder: the path must be longer than the folder, start with
    // it and have no further backslash.
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0 ||
        path.find(u'\\', folder.size()) != std::u16string::npos) {
      continue;
    }
    const std::u16string entry = path.substr(folder.size());
    // The size test comes first, since the subtraction would wrap for an entry shorter than the
    // ending.
    if (anyStart ? entry.size() >= end.size() &&
                       entry.compare(entry.size() - end.size(), end.size(), end) == 0
                 : entry == end) {
      // The name is cut from the unfolded path, so the caller sees the letter case that the file
      // was given.
      search.entries.emplace_back(file.first.substr(folder.size()), file.second);
    }
  }
  if (search.entries.empty()) {
    fake.lastError = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  // Never set back, so each search gets a handle that no earlier one had.
  static std::uintptr_t handles = 0x5000;
  HANDLE handle = FakeHandle(++handles);
  Searches()[handle] = search;
  ++fake.searchesOpen;
  // Hands out the first entry, which must exist since an empty search returned above.
  // FindNextFileW therefore starts at the second.
  TakeEntry(handle, lpFindFileData);
  return handle;
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  Record("FindNextFileW");
  return TakeEntry(hFindFile, lpFindFileData) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE hFindFile) {
  Record("FindClose");
  Searches().erase(hFindFile);
  // Balances the increment in FindFirstFileW, so a count above zero after the code has run shows a
  // search left open.
  --Instance().searchesOpen;
  return TRUE;
}

int CompareStringW(DWORD locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1,
                   LPCWSTR lpString2, int cchCount2) {
  FakeKernel& fake = Instance();
  Record("CompareStringW");
  // Takes only the user's default locale and no flag but NORM_IGNORECASE, so a caller that starts
  // to use others fails at once.
  if (locale != LOCALE_USER_DEFAULT || (dwCmpFlags & ~NORM_IGNORECASE) != 0) {
    fake.lastError = 1004;
    return 0;
  }
  // A count is taken as given, so one past the string's end reads past it.
  std::u16string first = cchCount1 < 0
                             ? ToU16(lpString1)
                             : std::u16string(reinterpret_cast<const char16_t*>(lpString1),
                                              static_cast<std::size_t>(cchCount1));
  std::u16string second = cchCount2 < 0
                              ? ToU16(lpString2)
                              : std::u16string(reinterpret_cast<const char16_t*>(lpString2),
                                               static_cast<std::size_t>(cchCount2));
  if ((dwCmpFlags & NORM_IGNORECASE) != 0) {
    for (char16_t& unit : first) {
      unit = FoldLetterCase(unit);
    }
    for (char16_t& unit : second) {
      unit = FoldLetterCase(unit);
    }
  }
  // Orders by the value of the units and not by a language's rules, so only equality can be relied
  // on to agree with the platform.
  const int order = first.compare(second);
  return order < 0 ? 1 : order == 0 ? CSTR_EQUAL : 3;
}

BOOL ReadConsoleInputW(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                       LPDWORD lpNumberOfEventsRead) {
  FakeKernel& fake = Instance();
  Record("ReadConsoleInputW");
  *lpNumberOfEventsRead = 0;
  if (hConsoleInput != fake.stdinHandle || !fake.stdinConsole || nLength == 0) {
    fake.lastError = 6;
    return FALSE;
  }
  // Input from before the flush comes first. With two such events and no flush, the third read
  // gives input[0]; after a flush, the first read gives it.
  if (!fake.flushed && fake.staleInputRead < fake.inputBeforeFlush.size()) {
    *lpBuffer = fake.inputBeforeFlush[fake.staleInputRead];
    ++fake.staleInputRead;
  } else if (fake.inputRead < fake.input.size()) {
    *lpBuffer = fake.input[fake.inputRead];
    ++fake.inputRead;
  } else {
    // The platform would wait here for more input. Failing instead lets a loop that reads for a
    // key come to an end.
    fake.lastError = 6;
    return FALSE;
  }
  *lpNumberOfEventsRead = 1;
  return TRUE;
}

// The call is logged like the others, so a test can check that it directly follows the call that
// failed. The value stays until another fake sets it or ResetFake renews the state.
DWORD GetLastError() {
  Record("GetLastError");
  return Instance().lastError;
}

// Always allocates the text itself and treats lpBuffer as the address of a pointer, as the
// platform does under FORMAT_MESSAGE_ALLOCATE_BUFFER. The flags are recorded before any failure.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                     LPWSTR lpBuffer, DWORD nSize, va_list* Arguments) {
  FakeKernel& fake = Instance();
  Record("FormatMessageW");
  fake.formatMessage = {dwFlags, lpSource == nullptr, dwMessageId, dwLanguageId,
                        nSize,   Arguments == nullptr};
  if (!fake.messageAvailable) {
    fake.lastError = fake.messageError;
    return 0;
  }
  // As the platform does: with no values for them, a text's insert
  // sequences cannot be formatted unless they are to be ignored.
  if ((dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) == 0 && HasInsertSequence(fake.messageText)) {
    fake.lastError = 87;
    return 0;
  }
  const std::size_t length = fake.messageText.size();
  LPWSTR text = static_cast<LPWSTR>(std::malloc((length + 1) * sizeof(WCHAR)));
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<WCHAR>(fake.messageText[i]);
  }
  text[length] = L'\0';
  // The caller now owns the text and must pass it to LocalFree. The list lets LocalFree recognise
  // it and ResetFake release it if the caller did not.
  fake.messagesHandedOut.push_back(text);
  *reinterpret_cast<LPWSTR*>(lpBuffer) = text;
  return static_cast<DWORD>(length);
}

// Returns null for a text that FormatMessageW handed out and the handle itself for anything else,
// which is how the platform reports failure. Both kinds are recorded.
HLOCAL LocalFree(HLOCAL hMem) {
  FakeKernel& fake = Instance();
  Record("LocalFree");
  fake.localFreed.push_back(hMem);
  for (LPWSTR text : fake.messagesHandedOut) {
    if (text == hMem) {
      std::free(hMem);
      return nullptr;
    }
  }
  return hMem;
}

// With heapAvailable false this returns null while fake.heap keeps its value, so a caller that
// goes on to HeapAlloc with the null is counted in foreignHeapCalls.
HANDLE GetProcessHeap() {
  FakeKernel& fake = Instance();
  Record("GetProcessHeap");
  return fake.heapAvailable ? fake.heap : nullptr;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  FakeKernel& fake = Instance();
  Record("HeapAlloc");
  // Counts refused requests too, and starts at 1 for the first. A refusedAllocation of 2 fails
  // only the second request, and 0 fails none.
  ++fake.allocationsAsked;
  if (hHeap != fake.heap) {
    // Windows has no heap at null or at an unknown handle: the call faults
    // or corrupts, and gives no null to check.
    ++fake.foreignHeapCalls;
    return nullptr;
  }
  // allocations keeps freed blocks, so allowedAllocations is a limit on blocks given out over the
  // whole run, not on those held at one time. A largestAllocation of 0 means no limit.
  if (fake.allocations.size() >= fake.allocationsAllowed ||
      (fake.largestAllocation != 0 && dwBytes > fake.largestAllocation) ||
      fake.allocationsAsked == fake.refusedAllocation) {
    return nullptr;
  }
  // Real heap memory, so the sanitizers see any write past what was asked.
  LPVOID memory = std::malloc(dwBytes);
  fake.allocations.push_back({hHeap, dwFlags, dwBytes, memory, 0});
  return memory;
}

BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
  FakeKernel& fake = Instance();
  Record("HeapFree");
  for (FakeAllocation& allocation : fake.allocations) {
    // malloc may give a freed address out again, so several records can share one. The test for no
    // frees picks the live one, and a second free of the same block finds none and counts as bad.
    if (allocation.memory == lpMem && allocation.frees == 0 && hHeap == allocation.heap &&
        dwFlags == 0) {
      allocation.frees = 1;
      std::free(lpMem);
      return TRUE;
    }
  }
  ++fake.badFrees;
  return FALSE;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  FakeKernel& fake = Instance();
  Record("GetModuleFileNameW");
  // Keeps each size in order, so a test can follow how a caller grows its buffer.
  fake.launcherPathSizesGiven.push_back(nSize);
  if (fake.launcherPathError != 0 || hModule != nullptr || nSize == 0) {
    fake.lastError = fake.launcherPathError;
    return 0;
  }
  const DWORD length = static_cast<DWORD>(fake.launcherPath.size());
  // Too small: as many characters as fit with a terminator, and the size.
  const DWORD copied = length < nSize ? length : nSize - 1;
  for (DWORD i = 0; i < copied; ++i) {
    lpFilename[i] = static_cast<WCHAR>(fake.launcherPath[i]);
  }
  lpFilename[copied] = L'\0';
  // Returning nSize marks a cut path. For the 23 characters of the default path, sizes 23 and 24
  // both return 23, and only the comparison with the size given tells the cut one from the whole.
  if (copied < length) {
    fake.lastError = ERROR_INSUFFICIENT_BUFFER;
    return nSize;
  }
  return length;
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  FakeKernel& fake = Instance();
  Record("GetFileAttributesW");
  std::u16string path = ToU16(lpFileName);
  if (path.size() >= MAX_PATH && path.compare(0, 4, u"\\\\?\\") != 0) {
    fake.lastError = 3;
    return INVALID_FILE_ATTRIBUTES;
  }
  // The files are keyed without the prefix, so it is taken off: \\?\UNC\server\share\a becomes
  // \\server\share\a, and \\?\C:\a becomes C:\a. The UNC form must be tested first, because it
  // starts with the plain prefix too.
  if (path.compare(0, 8, u"\\\\?\\UNC\\") == 0) {
    path = u"\\\\" + path.substr(8);
  } else if (path.compare(0, 4, u"\\\\?\\") == 0) {
    path = path.substr(4);
  }
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    fake.lastError = 2;
  }
  return attributes;
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  FakeKernel& fake = Instance();
  Record("GetCurrentDirectoryW");
  fake.currentDirectorySizeGiven = nBufferLength;
  if (fake.currentDirectoryError != 0) {
    fake.lastError = fake.currentDirectoryError;
    return 0;
  }
  const DWORD length = static_cast<DWORD>(fake.currentDirectory.size());
  // Nothing is written when the folder does not fit. C:\package has 10 characters, so a size of 10
  // returns 11 and a size of 11 returns 10.
  if (length + 1 > nBufferLength) {
    return length + 1;
  }
  for (DWORD i = 0; i < length; ++i) {
    lpBuffer[i] = static_cast<WCHAR>(fake.currentDirectory[i]);
  }
  lpBuffer[length] = L'\0';
  return length;
}

// Records its arguments before it decides on failure, so a test can check them for a refused start
// as well. The command line and the folder must be non-null, since their text is read.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                    LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                    DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  FakeKernel& fake = Instance();
  Record("CreateProcessW");
  FakeCreateProcess& seen = fake.createProcess;
  seen.called = true;
  if (lpApplicationName != nullptr) {
    seen.applicationNameText = ToU16(lpApplicationName);
  }
  // The pointer serves only to tell which buffer was passed. The text is copied apart, since the
  // caller may free or change the buffer later.
  seen.commandLine = lpCommandLine;
  seen.commandLineText = ToU16(lpCommandLine);
  seen.processAttributesNull = lpProcessAttributes == nullptr;
  seen.threadAttributesNull = lpThreadAttributes == nullptr;
  seen.inheritHandles = bInheritHandles;
  seen.creationFlags = dwCreationFlags;
  seen.environmentNull = lpEnvironment == nullptr;
  seen.currentDirectory = lpCurrentDirectory;
  seen.currentDirectoryText = ToU16(lpCurrentDirectory);
  std::memcpy(&seen.startupInfo, lpStartupInfo, sizeof(seen.startupInfo));
  // Taken before the structure is filled in below, so it shows whether the caller had cleared it.
  const PROCESS_INFORMATION zero = {};
  seen.processInformationZeroed =
      std::memcmp(lpProcessInformation, &zero, sizeof(PROCESS_INFORMATION)) == 0;
  // Windows may rewrite the command line in place; so does the fake, to
  // catch a read-only one. Through volatile, so no optimiser drops it.
  volatile WCHAR* writable = lpCommandLine;
  writable[0] = writable[0];
  if (!fake.createProcessSucceeds) {
    fake.lastError = fake.createProcessError;
    return FALSE;
  }
  // Windows takes a command line of up to 32,767 characters with its
  // terminator, and refuses a longer one.
  if (seen.commandLineText.size() + 1 > 32767) {
    fake.lastError = 206;
    return FALSE;
  }
  // Windows takes an application name of up to MAX_PATH - 1 characters;
  // Wine, measured, fails a longer one with code 2.
  if (lpApplicationName != nullptr && seen.applicationNameText.size() >= MAX_PATH) {
    fake.lastError = 2;
    return FALSE;
  }
  // A program named by path must be a file there.
  if (lpApplicationName != nullptr) {
    const DWORD attributes = AttributesOf(seen.applicationNameText);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      fake.lastError = attributes == INVALID_FILE_ATTRIBUTES ? 2 : 5;
      return FALSE;
    }
  }
  // These are the handles that the exit code functions compare against, so a caller that mixes up
  // process and thread gets a failure.
  lpProcessInformation->hProcess = fake.processHandle;
  lpProcessInformation->hThread = fake.threadHandle;
  lpProcessInformation->dwProcessId = 100;
  lpProcessInformation->dwThreadId = 104;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  FakeKernel& fake = Instance();
  Record("WaitForSingleObject");
  fake.waitHandle = hHandle;
  fake.waitTimeout = dwMilliseconds;
  // Snapshots of the output so far. They let a test prove that a message was out before the
  // launcher began to wait, which the final output alone cannot show.
  fake.writtenBeforeWait = fake.written;
  fake.consoleWrittenBeforeWait = fake.consoleWritten;
  if (fake.waitResult != WAIT_OBJECT_0) {
    fake.lastError = fake.waitError;
  }
  return fake.waitResult;
}

BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode) {
  FakeKernel& fake = Instance();
  Record("GetExitCodeProcess");
  if (!fake.processExitSucceeds || hProcess != fake.processHandle) {
    fake.lastError = fake.processExitError;
    return FALSE;
  }
  *lpExitCode = fake.processExitCode;
  return TRUE;
}

BOOL GetExitCodeThread(HANDLE hThread, DWORD* lpExitCode) {
  FakeKernel& fake = Instance();
  Record("GetExitCodeThread");
  if (!fake.threadExitSucceeds || hThread != fake.threadHandle) {
    fake.lastError = 6;
    return FALSE;
  }
  *lpExitCode = fake.threadExitCode;
  return TRUE;
}

BOOL CloseHandle(HANDLE hObject) {
  FakeKernel& fake = Instance();
  Record("CloseHandle");
  // Recorded even when the close fails, so a handle closed twice appears twice and one never
  // closed is absent.
  fake.closed.push_back(hObject);
  if (!fake.closeSucceeds) {
    fake.lastError = 6;
    return FALSE;
  }
  return TRUE;
}

HANDLE GetStdHandle(DWORD nStdHandle) {
  FakeKernel& fake = Instance();
  Record("GetStdHandle");
  if (nStdHandle == STD_INPUT_HANDLE) {
    return fake.stdinHandle;
  }
  // Any other standard handle, such as the one for errors, is reported as invalid.
  return nStdHandle == STD_OUTPUT_HANDLE ? fake.stdoutHandle : INVALID_HANDLE_VALUE;
}

DWORD GetFileType(HANDLE hFile) {
  FakeKernel& fake = Instance();
  Record("GetFileType");
  return hFile == fake.stdoutHandle ? fake.stdoutType : FILE_TYPE_UNKNOWN;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               DWORD* lpNumberOfBytesWritten, LPVOID lpOverlapped) {
  FakeKernel& fake = Instance();
  Record("WriteFile");
  *lpNumberOfBytesWritten = 0;
  // Only plain synchronous writes to standard output are taken, so an overlapped request fails.
  if (fake.writeFails || hFile != fake.stdoutHandle || lpOverlapped != nullptr) {
    fake.lastError = 232;
    return FALSE;
  }
  DWORD count = nNumberOfBytesToWrite;
  // Forces short writes on the caller. With a limit of 5, a text of 12 bytes needs three calls,
  // which take 5, 5 and 2.
  if (fake.writeLimit != 0 && count > fake.writeLimit) {
    count = fake.writeLimit;
  }
  if (fake.writeTakesNothing && !TakeNothing(&count)) {
    return FALSE;
  }
  fake.written.append(static_cast<const char*>(lpBuffer), count);
  // A write that took nothing is listed as 0. WriteConsoleW adds to the same list, but counts
  // characters where this counts bytes.
  fake.writeSizes.push_back(count);
  *lpNumberOfBytesWritten = count;
  return TRUE;
}

BOOL GetConsoleMode(HANDLE hConsoleHandle, DWORD* lpMode) {
  FakeKernel& fake = Instance();
  Record("GetConsoleMode");
  // No handle, or an invalid one, is never a console.
  const bool handle = hConsoleHandle != nullptr && hConsoleHandle != INVALID_HANDLE_VALUE;
  // A test may set a standard handle to null, and a null argument would then equal it. The check
  // on handle keeps that from counting as a console.
  const bool output = handle && hConsoleHandle == fake.stdoutHandle && fake.stdoutConsole;
  const bool input = handle && hConsoleHandle == fake.stdinHandle && fake.stdinConsole;
  if (!output && !input) {
    fake.lastError = 6;
    return FALSE;
  }
  *lpMode = output ? 3 : 0x1F7;
  return TRUE;
}

BOOL WriteConsoleW(HANDLE hConsoleOutput, const void* lpBuffer, DWORD nNumberOfCharsToWrite,
                   DWORD* lpNumberOfCharsWritten, LPVOID lpReserved) {
  FakeKernel& fake = Instance();
  Record("WriteConsoleW");
  *lpNumberOfCharsWritten = 0;
  // Fails when standard output is not a console, even for the right handle, so a caller has to use
  // WriteFile for a pipe or a file.
  if (fake.writeFails || hConsoleOutput != fake.stdoutHandle || !fake.stdoutConsole ||
      lpReserved != nullptr) {
    fake.lastError = 6;
    return FALSE;
  }
  DWORD count = nNumberOfCharsToWrite;
  if (fake.writeLimit != 0 && count > fake.writeLimit) {
    count = fake.writeLimit;
  }
  if (fake.writeTakesNothing && !TakeNothing(&count)) {
    return FALSE;
  }
  const WCHAR* units = static_cast<const WCHAR*>(lpBuffer);
  for (DWORD i = 0; i < count; ++i) {
    // Kept apart from the bytes of WriteFile, so a test can tell which of the two ways the text
    // went out.
    fake.consoleWritten.push_back(static_cast<char16_t>(units[i]));
  }
  fake.writeSizes.push_back(count);
  *lpNumberOfCharsWritten = count;
  return TRUE;
}
