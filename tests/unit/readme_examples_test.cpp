// The package author's guide shows what the launcher writes in a few cases;
// each block it marks as the launcher's own ("<!-- launcher: NAME -->"
// before it) is held to what the launcher writes in that case, against the
// fake kernel, so a guide that differs by a word fails here and names its
// line.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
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

}  // namespace
