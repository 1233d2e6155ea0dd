#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"
#include "interpreter/interpreter.h"
#include "naming/naming.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_dos.h"
#include "settings/run_options.h"

namespace files {

// Output that lands in a shared console string, where the interpreter also
// writes, so that the order of both shows.
class ConsoleOutput : public platform::Output {
 public:
  explicit ConsoleOutput(std::string& console) : console_(console) {}

 protected:
  void emit(std::string_view text) override { console_.append(text); }

 private:
  std::string& console_;
};

// File handling over the in-memory host: drive C at "/c" (current), drive D
// at "/d", and the project's interpreter behind COMSPEC.
struct FilesFixture {
  static constexpr const char* interpreterPath = "/bin/COMMAND.COM";

  std::string console;
  platform::FakeHost host;
  ConsoleOutput out{console};
  platform::HostDos dos{host, out};
  settings::RunOptions options;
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

  // The interpreter runs as a child process would: the real interpreter code
  // through a DOS view of its own over the same host, printing straight to
  // the console.
  int run_copy(const std::vector<std::string>& args) {
    commandsRun.push_back(command_text(args));
    ConsoleOutput childOut{console};
    platform::HostDos child(host, childOut);
    int status = interpreter::run(child, childOut, args);
    childOut.flush();
    return status;
  }
};

}  // namespace files
