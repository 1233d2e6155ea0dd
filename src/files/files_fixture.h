#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run_options.h"
#include "files/files.h"
#include "naming/naming.h"
#include "platform/dos.h"
#include "platform/fake_host.h"
#include "platform/output.h"

namespace files {

// Output that lands in a shared console string, where the stand-in
// interpreter also writes, so that the order of both shows.
class ConsoleOutput : public platform::Output {
 public:
  explicit ConsoleOutput(std::string& console) : console_(console) {}

 protected:
  void emit(std::string_view text) override { console_.append(text); }

 private:
  std::string& console_;
};

// File handling over the in-memory host: drive C at "/c" (current), drive D
// at "/d", and an interpreter whose COPY copies one file to a name that does
// not exist yet, as the real one does, printing the same count lines.
struct FilesFixture {
  static constexpr const char* interpreterPath = "/bin/COMMAND.COM";

  std::string console;
  platform::FakeHost host;
  ConsoleOutput out{console};
  platform::DosServices dos{host, out};
  cli::RunOptions options;
  naming::NamingPlan plan;
  naming::SequenceState sequence;
  naming::Namer namer{options, plan, naming::NameMode::Sequence, sequence, dos, out};
  FileJob job{options, namer, dos, out};
  std::vector<std::string> commandsRun;

  FilesFixture() {
    host.add_directory("/d");
    host.map_drive('D', "/d");
    host.set_environment("COMSPEC", interpreterPath);
    host.set_runnable(interpreterPath);
    host.onRun = [this](const std::string&, const std::vector<std::string>& args) {
      return run_copy(args);
    };
  }

  void start() {
    std::string problem;
    ASSERT_EQ(dos.start(problem), 0) << problem;
  }

  const std::string& text() {
    out.flush();
    return console;
  }

  bool called(std::string_view operation) const {
    return std::any_of(host.calls.begin(), host.calls.end(), [&](const std::string& line) {
      return line.rfind(std::string(operation) + " ", 0) == 0;
    });
  }

  // Where a logged call stands in the log, or -1.
  long position_of(const std::string& line) const {
    auto it = std::find(host.calls.begin(), host.calls.end(), line);
    return it == host.calls.end() ? -1 : static_cast<long>(it - host.calls.begin());
  }

 private:
  static std::string command_text(const std::vector<std::string>& args) {
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (i == 0 && args[i] == "/c") continue;
      if (!text.empty()) text += ' ';
      text += args[i];
    }
    return text;
  }

  // The stand-in interpreter works as a child process would: through a DOS
  // view of its own, printing straight to the console.
  int run_copy(const std::vector<std::string>& args) {
    std::string text = command_text(args);
    commandsRun.push_back(text);
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t blank = std::min(text.find(' ', start), text.size());
      words.push_back(text.substr(start, blank - start));
      start = blank + 1;
    }
    platform::StringOutput childOut;
    platform::DosServices child(host, childOut);
    std::string problem;
    platform::DosLocation from, to;
    bool ok = words.size() == 3 && words[0] == "COPY" && child.start(problem) == 0 &&
              child.locate(words[1], from) == 0 && from.exists && child.locate(words[2], to) == 0 &&
              !to.exists && host.copy_file_no_replace(from.hostPath, to.hostPath) == 0;
    console += ok ? "        1 File(s) copied\n" : "Copy failed\n        0 File(s) copied\n";
    return ok ? 0 : 1;
  }
};

}  // namespace files
