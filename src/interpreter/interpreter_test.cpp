/*
 * Runs whole command lines through run() against a fake host and checks the exit status, the exact
 * text printed and the host's files. The fixture gives each test a new host with two drives; its
 * helpers keep the last run's text and search the host's call log. The fixture's refusals must
 * come before the host is asked to copy, so those tests read the log too. The other tests build
 * their own hosts, to compare a copy with a rename and to make the copy fail.
 */
#include "interpreter/interpreter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_dos.h"

namespace interpreter {
namespace {

// The count line closes a COPY that was understood as a command, refused or not. The usage text
// and the unknown-command message are printed without it.
constexpr const char* copiedNone = "        0 File(s) copied\n";
constexpr const char* copiedOne = "        1 File(s) copied\n";

// Drive C holds the working directory /c/work with A.DAT; drive D is /d.
class InterpreterTest : public ::testing::Test {
 protected:
  // Just D is mapped here; the cases count on C: standing for /c already. /d/out exists from the
  // start, so it also shows up in later listings of /d.
  InterpreterTest() {
    host.add_file("/c/work/A.DAT", "alpha");
    host.set_working_directory("/c/work");
    host.add_directory("/d/out");
    host.map_drive('D', "/d");
  }

  // Each call makes a new output and a new HostDos over the same host, so printed holds the last
  // run alone while files made by one run are there for the next.
  int run_with(const std::vector<std::string>& args) {
    platform::StringOutput out;
    platform::HostDos dos(host, out);
    int status = run(dos, out, args);
    printed = out.text();
    return status;
  }

  int run_tail(const std::string& tail) { return run_with({"/c", tail}); }

  // The log keeps growing over a test's runs, so a loop that wants an answer for one case must
  // clear host.calls first. rfind with position 0 matches at the start of the entry alone.
  bool copy_was_tried() const {
    for (const std::string& call : host.calls) {
      if (call.rfind("copy ", 0) == 0) return true;
    }
    return false;
  }

  platform::FakeHost host;
  std::string printed;
};

TEST_F(InterpreterTest, WithoutRunSwitchSaysWhatItRuns) {
  // No arguments, no switch, another switch, a switch without text, and text made of separators
  // alone: " , " counts as empty, so it gets the usage line and not the unknown-command message.
  const std::vector<std::string> cases[] = {
      {}, {"COPY", "A.DAT", "B.DAT"}, {"/k", "COPY"}, {"/c"}, {"/c", " , "}};
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(run_with(args), 1);
    EXPECT_EQ(printed, "Runs one command: command.com /c COPY source destination\n");
    EXPECT_FALSE(copy_was_tried());
  }
}

TEST_F(InterpreterTest, JoinsTheCommandTextFromSeveralArguments) {
  EXPECT_EQ(run_with({"/C", "COPY", "A.DAT", "D:\\ONE.DAT"}), 0);
  // The pieces must be joined with a gap between them, or "COPY A.DAT" and "D:\TWO.DAT" would run
  // into one name. /C in the call before shows that the switch's case does not matter.
  EXPECT_EQ(run_with({"/c", "COPY A.DAT", "D:\\TWO.DAT"}), 0);
  EXPECT_EQ(printed, copiedOne);
  EXPECT_EQ(host.content("/d/ONE.DAT"), "alpha");
  EXPECT_EQ(host.content("/d/TWO.DAT"), "alpha");
}

TEST_F(InterpreterTest, RefusesWithOneMessageAndCopiesNothing) {
  host.add_directory("/c/work/SUB");
  host.add_other("/c/work/PIPE.DAT");
  host.add_file("/c/work/B.DAT");
  host.add_directory("/d/B.DAT");
  // Lower-case host names, so D:\OLD.DAT meets old.dat just if case is ignored, and OLDNAMES.DATA
  // meets oldnames.dat just after its extension is cut to DAT.
  host.add_file("/d/old.dat", "kept");
  host.add_file("/d/oldnames.dat", "kept");
  host.add_file("/d/out/A.DAT", "kept too");
  host.add_directory("/d/ro");
  host.set_writable("/d/ro", false);
  struct Case {
    const char* description;
    const char* tail;
    const char* message;  // followed by the zero count
  };
  const Case cases[] = {
      {"a switch", "COPY/B A.DAT D:\\X.DAT", "Invalid switch - /B\n"},
      {"concatenation", "COPY A.DAT+A.DAT D:\\X.DAT", "Invalid parameter - +\n"},
      {"a wildcard", "COPY *.DAT D:\\", "Invalid parameter - *.DAT\n"},
      {"redirection", "COPY A.DAT D:\\X.DAT>NUL", "Invalid parameter - D:\\X.DAT>NUL\n"},
      {"a control character is shown visibly", "COPY A.DAT X\x01", "Invalid parameter - X^A\n"},
      {"no destination", "COPY A.DAT", "Invalid number of parameters\n"},
      {"two destinations", "COPY A.DAT D:\\X D:\\Y", "Invalid number of parameters\n"},
      {"unmapped source drive", "COPY Q:\\A.DAT D:\\X.DAT", "Invalid drive - Q:\n"},
      {"unmapped destination drive", "COPY A.DAT q:X.DAT", "Invalid drive - q:\n"},
      {"missing source", "COPY NONE.DAT D:\\X.DAT", "File not found - NONE.DAT\n"},
      {"source in a missing directory", "COPY NO\\A.DAT D:\\X", "File not found - NO\\A.DAT\n"},
      {"a directory as source", "COPY SUB D:\\X.DAT", "File not found - SUB\n"},
      {"a host entry DOS does not show", "COPY PIPE.DAT D:\\X", "File not found - PIPE.DAT\n"},
      {"a device as source", "COPY CON D:\\X.DAT", "File not found - CON\n"},
      {"missing destination directory", "COPY A.DAT D:\\NO\\X.DAT",
       "Path not found - D:\\NO\\X.DAT\n"},
      {"a device as destination", "COPY A.DAT NUL", "Path not found - NUL\n"},
      {"an invalid destination name", "COPY A.DAT D:\\.X", "Path not found - D:\\.X\n"},
      {"the same name", "COPY A.DAT A.DAT", "File cannot be copied onto itself\n"},
      {"the same name in other case", "COPY a.dat C:\\WORK\\a.Dat",
       "File cannot be copied onto itself\n"},
      {"into its own directory", "COPY A.DAT C:\\WORK", "File cannot be copied onto itself\n"},
      {"into the current directory", "COPY A.DAT .", "File cannot be copied onto itself\n"},
      {"an existing file in other case", "COPY A.DAT D:\\OLD.DAT", "File exists - D:\\OLD.DAT\n"},
      {"an existing file cut to 8.3", "COPY A.DAT d:\\OLDNAMES.DATA",
       "File exists - d:\\OLDNAMES.DATA\n"},
      {"an existing file in a target directory", "COPY A.DAT D:\\OUT\\",
       "File exists - D:\\OUT\\A.DAT\n"},
      {"a directory of the source's name", "COPY B.DAT D:\\", "File exists - D:\\B.DAT\n"},
      {"a read-only directory", "COPY A.DAT D:\\RO\\X.DAT", "Access denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    host.calls.clear();
    EXPECT_EQ(run_tail(c.tail), 1);
    EXPECT_EQ(printed, std::string(c.message) + copiedNone);
    EXPECT_FALSE(copy_was_tried());
  }
  EXPECT_EQ(host.content("/d/old.dat"), "kept");
  EXPECT_EQ(host.content("/d/out/A.DAT"), "kept too");
  EXPECT_EQ(host.names_in("/d"),
            (std::vector<std::string>{"B.DAT", "old.dat", "oldnames.dat", "out", "ro"}));
}

TEST_F(InterpreterTest, OtherCommandsAreUnknown) {
  for (const char* tail : {"DEL A.DAT", "DIR/W", "XCOPY A.DAT D:\\", "/B COPY A.DAT D:\\"}) {
    SCOPED_TRACE(tail);
    EXPECT_EQ(run_tail(tail), 1);
    EXPECT_EQ(printed, "Bad command or file name\n");
  }
  EXPECT_FALSE(copy_was_tried());
}

TEST_F(InterpreterTest, CopiesUnderTheUpperCaseDosName) {
  host.add_file("/c/work/mixed.txt", "bytes");
  struct Case {
    const char* description;
    const char* tail;
    const char* hostPath;
  };
  // The cases run in order on one host: the copy from D:\NEW.DAT needs the file made by the first
  // case. Names are cut to eight and three characters, so LONGFILENAME.TEXT becomes LONGFILE.TEX.
  const Case cases[] = {
      {"a new name", "copy a.dat d:\\new.dat", "/d/NEW.DAT"},
      {"a long name is cut to 8.3", "COPY A.DAT D:\\LONGFILENAME.TEXT", "/d/LONGFILE.TEX"},
      {"into a directory under the source's name", "COPY mixed.txt D:\\out", "/d/out/MIXED.TXT"},
      {"into a directory with a trailing backslash", "COPY A.DAT D:\\OUT\\", "/d/out/A.DAT"},
      {"into the current directory of a drive", "COPY A.DAT D:", "/d/A.DAT"},
      {"from another drive into the current one", "COPY D:\\NEW.DAT SECOND.DAT",
       "/c/work/SECOND.DAT"},
      {"percent signs are plain name characters", "COPY A.DAT D:\\100%.DAT", "/d/100%.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(run_tail(c.tail), 0);
    EXPECT_EQ(printed, copiedOne);
    EXPECT_TRUE(host.has(c.hostPath));
  }
  EXPECT_EQ(host.content("/d/out/MIXED.TXT"), "bytes");
  EXPECT_EQ(host.content("/c/work/SECOND.DAT"), "alpha");
}

TEST_F(InterpreterTest, OutsideEveryDriveSaysWhyAndCopiesNothing) {
  host.set_working_directory("/elsewhere");
  EXPECT_EQ(run_tail("COPY C:\\WORK\\A.DAT D:\\X.DAT"), 1);
  EXPECT_EQ(printed.rfind("The working directory /elsewhere ", 0), 0u) << printed;
  // Guards the subtraction below, which would wrap around if the text were shorter than the count
  // line.
  ASSERT_GT(printed.size(), std::string(copiedNone).size());
  std::string message = printed.substr(0, printed.size() - std::string(copiedNone).size());
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << printed;
  EXPECT_EQ(printed.substr(message.size()), copiedNone);
  EXPECT_FALSE(copy_was_tried());
}

// When several host names fold to one DOS name, the interpreter must copy the
// very entry that the program's own view holds under that name (and that its
// rename would move), not merely some file of that name.
TEST(InterpreterDosView, CopiesTheEntryTheProgramSees) {
  struct Entry {
    const char* path;
    const char* content;  // nullptr: a fifo, never seen by DOS
  };
  struct Case {
    const char* description;
    std::vector<Entry> entries;
    const char* expected;
  };
  // In each case the expected entry is the first file in byte order: This.Dat comes before
  // this.dat because 'T' is 0x54 and 't' is 0x74. Two cases add the lower-case spelling before the
  // expected one, so being added first is not what decides.
  const Case cases[] = {
      {"the upper-case spelling beside a lower-case one",
       {{"/c/work/SUB/THIS.DAT", "upper"}, {"/c/work/SUB/this.dat", "lower"}},
       "upper"},
      {"the upper-case spelling is no file",
       {{"/c/work/SUB/THIS.DAT", nullptr},
        {"/c/work/SUB/this.dat", "lower"},
        {"/c/work/SUB/This.Dat", "mixed"}},
       "mixed"},
      {"only another spelling", {{"/c/work/SUB/tHiS.dAt", "only"}}, "only"},
      {"a directory in two spellings",
       {{"/c/work/sub/THIS.DAT", "in sub"}, {"/c/work/Sub/THIS.DAT", "in Sub"}},
       "in Sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Two equal hosts, because the rename takes its entry away and must start from the same files
    // as the copy.
    platform::FakeHost copied, renamed;
    for (platform::FakeHost* host : {&copied, &renamed}) {
      host->set_working_directory("/c/work");
      for (const Entry& entry : c.entries) {
        if (entry.content) {
          host->add_file(entry.path, entry.content);
        } else {
          host->add_other(entry.path);
        }
      }
    }
    platform::StringOutput out;
    platform::HostDos copier(copied, out);
    EXPECT_EQ(run(copier, out, {"/c", "COPY sub\\this.dat C:\\COPY.DAT"}), 0);
    EXPECT_EQ(out.text(), copiedOne);
    EXPECT_EQ(copied.content("/c/COPY.DAT"), c.expected);

    platform::HostDos dos(renamed, out);
    ASSERT_EQ(dos.rename("SUB\\THIS.DAT", "C:\\MOVED.DAT"), 0);
    EXPECT_EQ(renamed.content("/c/MOVED.DAT"), c.expected);
  }
}

// A host whose copy fails with a chosen errno value.
class FailingCopyHost : public platform::FakeHost {
 public:
  // Set it before run(); the copy then returns this value and creates nothing.
  int error = 0;
  int copy_file_no_replace(platform::HostDir, const std::string&, platform::HostDir,
                           const std::string&) override {
    return error;
  }
};

TEST(InterpreterCopyFailure, NamesTheHostsReason) {
  // Errors with a wording of their own come first; other errno values fall back to the general
  // line with the system's text in brackets, and -1 to that line without name or text. EEXIST
  // gives the same message as a file found before the copy.
  const std::pair<int, const char*> cases[] = {
      {ENOSPC, "Insufficient disk space\n"},
      {EFBIG, "File too large\n"},
      {EIO, "Read or write fault\n"},
      {EACCES, "Access denied\n"},
      {EROFS, "Access denied\n"},
      {EEXIST, "File exists - X.DAT\n"},  // created by someone else meanwhile
      {ENAMETOOLONG, "File creation error - X.DAT (File name too long)\n"},
      {EMFILE, "File creation error - X.DAT (Too many open files)\n"},
      {-1, "File creation error\n"},  // no reason the host gave
  };
  for (const auto& [error, message] : cases) {
    SCOPED_TRACE(message);
    FailingCopyHost host;
    host.add_file("/c/A.DAT", "alpha");
    host.error = error;
    platform::StringOutput out;
    platform::HostDos dos(host, out);
    EXPECT_EQ(run(dos, out, {"/c", "COPY A.DAT X.DAT"}), 1);
    EXPECT_EQ(out.text(), std::string(message) + copiedNone);
  }
}

}  // namespace
}  // namespace interpreter
