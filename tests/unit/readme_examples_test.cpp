// The package author's guide shows what the launcher writes in a few cases;
// each block it marks as the launcher's own ("<!-- launcher: NAME -->"
// before it) is held to what the launcher writes in that case, against the
// fake kernel, so a guide that differs by a word fails here and names its
// line. So is each text its tables quote as the launcher's.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "default_tools.h"
#include "exit_status.h"
#include "fake_kernel.h"
#include "launcher_run.h"

namespace {

struct Block {
  std::string name;  // empty where the block is not marked
  int line;          // of its first line in the guide
  std::vector<std::string> lines;
};

std::vector<Block> ReadBlocks(const char* path) {
  std::ifstream stream(path);
  std::vector<Block> blocks;
  std::string line;
  std::string mark;
  bool inside = false;
  for (int number = 1; std::getline(stream, line); ++number) {
    if (!inside && line.compare(0, 15, "<!-- launcher: ") == 0 && line.size() > 19 &&
        line.compare(line.size() - 4, 4, " -->") == 0) {
      mark = line.substr(15, line.size() - 19);
    } else if (line.compare(0, 3, "```") == 0) {
      inside = !inside;
      if (inside) {
        blocks.push_back({mark, number + 1, {}});
      }
      mark.clear();
    } else if (inside) {
      blocks.back().lines.push_back(line);
    } else if (!line.empty()) {
      mark.clear();
    }
  }
  return blocks;
}

// What a terminal or an editor shows of OUTPUT: a line at each line feed,
// without the carriage returns before it.
std::vector<std::string> ShownLines(const std::string& output) {
  std::vector<std::string> lines;
  std::string::size_type at = 0;
  while (at < output.size()) {
    std::string::size_type end = output.find('\n', at);
    std::string line = output.substr(at, end - at);
    while (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
    at = end == std::string::npos ? output.size() : end + 1;
  }
  return lines;
}

std::string RunToFile(FileText text, const wchar_t* arguments, ExitStatusRule status,
                      DWORD expectedStatus) {
  const LaunchOutcome outcome = RunAsProcessEntry(text, arguments, kDefaultTools, kKeyWaitNever);
  EXPECT_EQ(SelectExitStatus(status, outcome), expectedStatus);
  return Fake().written;
}

// In a console window of its own with a key to end the wait, the tool in
// neither place, the launcher in FOLDER run from DIRECTORY.
std::string RunInOwnWindow(const std::u16string& folder, const std::u16string& directory) {
  MakeOwnConsoleWindow();
  FakeKernel& fake = Fake();
  fake.input = {KeyEvent('A', true)};
  fake.files.erase(u"C:\\package\\dpinst64.exe");
  fake.files.erase(u"C:\\package\\dpinst86.exe");
  fake.createProcessSucceeds = false;
  fake.createProcessError = ERROR_FILE_NOT_FOUND;
  fake.launcherPath = folder + u"dplaunch.exe";
  fake.currentDirectory = directory;
  RunAsProcessEntry(kFileTextLatin1, L"", kDefaultTools, kKeyWaitAfterFailure);
  return ToBytes(Fake().consoleWritten);
}

const std::u16string kDownloads = u"C:\\Users\\Ann\\Downloads\\driver\\";
const std::u16string kDesktop = u"C:\\Users\\Ann\\Desktop\\";

// Each case the guide shows, by its mark: what the launcher writes then.
const std::map<std::string, std::function<std::string()>>& Cases() {
  static const std::map<std::string, std::function<std::string()>> cases = {
      {"normal-run", [] { return RunToFile(kFileTextLatin1, L"", kExitStatusZero, 0); }},
      {"missing-tool",
       [] {
         Fake().files.clear();
         Fake().createProcessSucceeds = false;
         Fake().createProcessError = ERROR_FILE_NOT_FOUND;
         return RunToFile(kFileTextLatin1, L"", kExitStatusZero, 0);
       }},
      // The deploy launcher's log of a run whose tool asks for a restart.
      {"deploy-restart",
       [] {
         Fake().processExitCode = 0x40000001u;
         Fake().threadExitCode = 0x40000001u;
         return RunToFile(kFileTextUtf8, L"/S /SA", kExitStatusInstaller, 3010);
       }},
      {"zip",
       [] {
         return RunInOwnWindow(u"C:\\Users\\Ann\\AppData\\Local\\Temp\\Temp1_driver.zip\\",
                               u"C:\\Windows\\System32");
       }},
      {"incomplete",
       [] {
         Fake().files[kDownloads + u"driver.inf"] = FILE_ATTRIBUTE_ARCHIVE;
         return RunInOwnWindow(kDownloads, kDownloads.substr(0, kDownloads.size() - 1));
       }},
      {"alone", [] { return RunInOwnWindow(kDesktop, kDesktop.substr(0, kDesktop.size() - 1)); }},
  };
  return cases;
}

// Whether a line is one the launcher writes, which a block of the guide
// may show only under a mark.
bool IsLaunchersLine(const std::string& line) {
  const char* const starts[] = {"Running dpinst", "No process created", "Press any key",
                                "ERROR: ", "Process exit code"};
  for (const char* start : starts) {
    if (line.compare(0, std::char_traits<char>::length(start), start) == 0) {
      return true;
    }
  }
  return false;
}

class ReadmeExamples : public ::testing::Test {
 protected:
  void SetUp() override { ResetFake(); }
  void TearDown() override { ResetFake(); }
};

// A marked block is the last lines of what the launcher writes in its case.
TEST_F(ReadmeExamples, ShowWhatTheLauncherWrites) {
  std::map<std::string, int> shown;
  for (const Block& block : ReadBlocks(DPLAUNCH_README)) {
    if (block.name.empty()) {
      for (std::size_t i = 0; i < block.lines.size(); ++i) {
        EXPECT_FALSE(IsLaunchersLine(block.lines[i]))
            << "README.md:" << block.line + static_cast<int>(i)
            << ": the launcher's lines in a block without a mark: " << block.lines[i];
      }
      continue;
    }
    ++shown[block.name];
    const auto found = Cases().find(block.name);
    if (found == Cases().end()) {
      ADD_FAILURE() << "README.md:" << block.line - 2 << ": no such case: " << block.name;
      continue;
    }
    ResetFake();
    const std::vector<std::string> written = ShownLines(found->second());
    const std::size_t count = block.lines.size();
    if (count > written.size()) {
      ADD_FAILURE() << "README.md:" << block.line << ": " << block.name << " shows " << count
                    << " lines; the launcher writes " << written.size();
      continue;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& want = written[written.size() - count + i];
      if (block.lines[i] != want) {
        ADD_FAILURE() << "README.md:" << block.line + static_cast<int>(i) << ": " << block.name
                      << " shows\n  " << block.lines[i] << "\nwhere the launcher writes\n  "
                      << want;
        break;
      }
    }
  }
  for (const auto& entry : Cases()) {
    EXPECT_EQ(shown[entry.first], 1) << "README.md shows the case " << entry.first;
  }
}

struct TableRow {
  int line;
  std::vector<std::string> cells;
};

// The rows of the guide's table whose header row is HEADER, below the line
// that divides it from them.
std::vector<TableRow> ReadTable(const char* path, const std::string& header) {
  std::ifstream stream(path);
  std::vector<TableRow> rows;
  std::string line;
  bool inside = false;
  for (int number = 1; std::getline(stream, line); ++number) {
    if (line == header) {
      inside = true;
      continue;
    }
    if (!inside || line.compare(0, 4, "|---") == 0) {
      continue;
    }
    if (line.empty() || line[0] != '|') {
      break;
    }
    TableRow row = {number, {}};
    std::string::size_type at = 1;
    for (std::string::size_type end; (end = line.find(" | ", at)) != std::string::npos;
         at = end + 3) {
      row.cells.push_back(line.substr(at, end - at));
    }
    row.cells.push_back(line.substr(at, line.size() - at - 1));
    for (std::string& cell : row.cells) {
      cell = cell.substr(cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
    }
    rows.push_back(row);
  }
  return rows;
}

// The texts a cell quotes, each between backticks.
std::vector<std::string> ReadQuotes(const std::string& cell) {
  std::vector<std::string> quotes;
  for (std::string::size_type at = cell.find('`'); at != std::string::npos;) {
    const std::string::size_type end = cell.find('`', at + 1);
    quotes.push_back(cell.substr(at + 1, end - at - 1));
    at = cell.find('`', end + 1);
  }
  return quotes;
}

// Each line the launcher writes, in the cases that the guide's tables of
// lines name.
const std::set<std::string>& WrittenLines() {
  static const std::set<std::string> lines = [] {
    const std::function<void(FakeKernel&)> cases[] = {
        [](FakeKernel&) {},
        [](FakeKernel& f) {
          f.wow64DirectoryResult = 0;
          f.wow64DirectoryError = ERROR_CALL_NOT_IMPLEMENTED;
        },
        [](FakeKernel& f) { f.allocationsAllowed = 0; },
        [](FakeKernel& f) { f.currentDirectory = u"C:\\" + std::u16string(297, u'd'); },
        [](FakeKernel& f) {
          f.createProcessSucceeds = false;
          f.createProcessError = ERROR_FILE_NOT_FOUND;
        },
        [](FakeKernel& f) {
          f.waitResult = 0xFFFFFFFFu;
          f.waitError = 6;
        },
        [](FakeKernel& f) { f.currentDirectoryError = 5; },
        [](FakeKernel& f) {
          f.processExitSucceeds = false;
          f.processExitError = 6;
        },
    };
    std::set<std::string> written;
    for (const auto& script : cases) {
      for (bool window : {false, true}) {
        ResetFake();
        script(Fake());
        if (window) {
          MakeOwnConsoleWindow();
          Fake().input = {KeyEvent('A', true)};
        }
        RunAsProcessEntry(kFileTextLatin1, L"", kDefaultTools,
                          window ? kKeyWaitAfterFailure : kKeyWaitNever);
        for (const std::string& line :
             ShownLines(window ? ToBytes(Fake().consoleWritten) : Fake().written)) {
          written.insert(line);
        }
      }
    }
    ResetFake();
    return written;
  }();
  return lines;
}

// A quoted line as a pattern: N a number, CALL a call's name, CODE a code,
// TEXT and "..." any text.
std::regex LinePattern(const std::string& quote) {
  std::string pattern;
  for (std::string::size_type at = 0; at < quote.size();) {
    const std::pair<const char*, const char*> holders[] = {
        {"0xN", "0x[0-9A-F]+"}, {"0xCODE", "0x[0-9A-F]+"},
        {"CALL", "[^ ]+"},      {"TEXT", ".*"},
        {"...", ".*"},          {"N", "[0-9]+"}};
    bool held = false;
    for (const auto& holder : holders) {
      const std::string name = holder.first;
      // A holder is a word of its own, not the start of one (No).
      const std::string::size_type after = at + name.size();
      const bool alone = after >= quote.size() || !std::isalpha(quote[after]);
      if (quote.compare(at, name.size(), name) == 0 && alone) {
        pattern += holder.second;
        at += name.size();
        held = true;
        break;
      }
    }
    if (!held) {
      if (std::string("\\^$.|?*+()[]{}").find(quote[at]) != std::string::npos) {
        pattern += '\\';
      }
      pattern += quote[at++];
    }
  }
  return std::regex(pattern);
}

// The tables of lines quote, in their first column, lines the launcher
// writes.
TEST_F(ReadmeExamples, TablesOfLinesQuoteTheLaunchersLines) {
  int quoted = 0;
  for (const char* header : {"| line | when |", "| what ended the run | exit status |"}) {
    for (const TableRow& row : ReadTable(DPLAUNCH_README, header)) {
      for (const std::string& quote : ReadQuotes(row.cells[0])) {
        ++quoted;
        const std::regex pattern = LinePattern(quote);
        bool found = false;
        for (const std::string& line : WrittenLines()) {
          found = found || std::regex_match(line, pattern);
        }
        EXPECT_TRUE(found) << "README.md:" << row.line << ": the launcher writes no line " << quote;
      }
    }
  }
  EXPECT_GT(quoted, 10) << "README.md: the tables of lines are gone";
}

// The launcher's folder, with room for the tool's name, leaves the tool's
// path 260 characters long.
const std::u16string kDeepFolder = u"C:\\" + std::u16string(244, u'p') + u"\\";

// The case of each row of the table of what the waiting window adds, by
// the row's first cell: what the window shows then.
const std::map<std::string, std::function<std::string()>>& WindowCases() {
  // The tool beside the launcher, its start failing with CODE.
  static const auto failToStart = [](DWORD code, const std::u16string& folder) {
    MakeOwnConsoleWindow();
    FakeKernel& fake = Fake();
    fake.input = {KeyEvent('A', true)};
    fake.launcherPath = folder + u"dplaunch.exe";
    fake.files[folder + u"dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
    fake.createProcessSucceeds = false;
    fake.createProcessError = code;
    RunAsProcessEntry(kFileTextLatin1, L"", kDefaultTools, kKeyWaitAfterFailure);
    return ToBytes(fake.consoleWritten);
  };
  static const auto failOtherwise = [](const std::function<void(FakeKernel&)>& script) {
    MakeOwnConsoleWindow();
    Fake().input = {KeyEvent('A', true)};
    script(Fake());
    RunAsProcessEntry(kFileTextLatin1, L"", kDefaultTools, kKeyWaitAfterFailure);
    return ToBytes(Fake().consoleWritten);
  };
  static const std::map<std::string, std::function<std::string()>> cases = {
      {"the tool is in neither place (code 2 or 3, or a folder of its name in the current "
       "directory), and the launcher's own folder lies below the user's temporary folder "
       "(`%TEMP%`, letter case aside, in its short 8.3 form or its long one)",
       [] {
         return RunInOwnWindow(u"C:\\Users\\Ann\\AppData\\Local\\Temp\\Temp1_driver.zip\\",
                               u"C:\\Windows\\System32");
       }},
      {"the tool is in neither place, the launcher's folder is the current directory, and it "
       "holds a driver's INF (`*.inf`), the tool's `DPInst.xml` or the tool's other build",
       [] {
         Fake().files[kDownloads + u"driver.inf"] = FILE_ATTRIBUTE_ARCHIVE;
         return RunInOwnWindow(kDownloads, kDownloads.substr(0, kDownloads.size() - 1));
       }},
      {"the same, but the folder holds none of these",
       [] { return RunInOwnWindow(kDesktop, kDesktop.substr(0, kDesktop.size() - 1)); }},
      {"the tool is in neither place, from another folder",
       [] { return RunInOwnWindow(kDownloads, u"D:\\work"); }},
      {"the tool is beside the launcher, but its path is 260 characters or more (code 2, 3, "
       "123 or 206)",
       [] { return failToStart(ERROR_FILE_NOT_FOUND, kDeepFolder); }},
      {"the tool is no program, or one for another kind of machine (193, 216)",
       [] { return failToStart(ERROR_BAD_EXE_FORMAT, kDownloads); }},
      {"the tool's file is damaged (11, 191, 192, 577, 1392)",
       [] { return failToStart(ERROR_BAD_FORMAT, kDownloads); }},
      {"access to it is denied (5)", [] { return failToStart(ERROR_ACCESS_DENIED, kDownloads); }},
      {"the tool asks for administrator rights (740)",
       [] { return failToStart(ERROR_ELEVATION_REQUIRED, kDownloads); }},
      {"any other start failure", [] { return failToStart(6, kDownloads); }},
      {"`Out of memory.`",
       [] { return failOtherwise([](FakeKernel& f) { f.allocationsAllowed = 0; }); }},
      {"`Buffer too small; ...`",
       [] {
         return failOtherwise(
             [](FakeKernel& f) { f.currentDirectory = u"C:\\" + std::u16string(297, u'd'); });
       }},
      {"the wait for the tool, or the reading of its exit code, failed",
       [] {
         return failOtherwise([](FakeKernel& f) {
           f.waitResult = 0xFFFFFFFFu;
           f.waitError = 6;
         });
       }},
      {"the current directory could not be read",
       [] { return failOtherwise([](FakeKernel& f) { f.currentDirectoryError = 5; }); }},
  };
  return cases;
}

// Names that the table quotes of what the launcher looks for, not of what
// it writes.
const std::set<std::string> kLookedFor = {"%TEMP%", "*.inf", "DPInst.xml"};

// Each row of the table of what the waiting window adds names a case the
// launcher writes, and every text the row quotes is in what it shows then.
TEST_F(ReadmeExamples, WindowTableQuotesWhatTheWindowShows) {
  std::set<std::string> rows;
  for (const TableRow& row : ReadTable(DPLAUNCH_README, "| what failed | what the window adds |")) {
    rows.insert(row.cells[0]);
    const auto found = WindowCases().find(row.cells[0]);
    if (found == WindowCases().end()) {
      ADD_FAILURE() << "README.md:" << row.line << ": no case for the row " << row.cells[0];
      continue;
    }
    ResetFake();
    const std::string shown = found->second();
    for (const std::string& cell : row.cells) {
      for (std::string quote : ReadQuotes(cell)) {
        if (kLookedFor.count(quote) != 0) {
          continue;
        }
        if (quote.size() > 3 && quote.compare(quote.size() - 3, 3, "...") == 0) {
          quote.erase(quote.size() - 3);
        }
        EXPECT_NE(shown.find(quote), std::string::npos)
            << "README.md:" << row.line << ": the window shows no " << quote << " here:\n"
            << shown;
      }
    }
  }
  for (const auto& entry : WindowCases()) {
    EXPECT_EQ(rows.count(entry.first), 1u) << "README.md has no row " << entry.first;
  }
}

}  // namespace
