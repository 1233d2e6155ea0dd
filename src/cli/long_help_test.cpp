#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/long_options.h"

namespace cli {
namespace {

std::string long_help() {
  platform::StringOutput out;
  print_long_help(out);
  return out.text();
}

TEST(LongHelp, FitsEightyColumnsAndNamesWhatAUserLooksFor) {
  std::string help = long_help();
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), 80u);
    EXPECT_EQ(line.find('\t'), std::string::npos);
  }
  EXPECT_TRUE(help.starts_with("Usage: vornikat "));
  EXPECT_EQ(help.find("Usage:", 1), std::string::npos) << "one heading only";
  for (const char* wanted :
       {"\n  -d[:ymd] ", "\n  -f:template ", "\n  -j ", "\n  -s ", "\n  -a[:nnn] ", "\n  -h ",
        "\n  -p:path ", "\n  -c ", "\n  -v ", "\n  -? ", "VORNIKAT_DRIVE_C", "COMSPEC",
        "Exit status:", "vornikat -?", "man vornikat"}) {
    SCOPED_TRACE(wanted);
    EXPECT_NE(help.find(wanted), std::string::npos);
  }
}

// Each option the help lists is one the program reads, and each appears on
// a line of its own.
TEST(LongHelp, ListsEveryLongOptionTheProgramReads) {
  std::string help = long_help();
  std::vector<std::string_view> listed = long_help_options();
  for (const char* word : {"--preview", "--journal=FILE", "--undo=FILE", "--help", "--version",
                           "--status=strict", "--errors=stderr", "--once", "--free", "--mkdir",
                           "--verify=content", "--progress", "--date=WHEN", "--utc", "--"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), word), listed.end()) << word;
  for (std::string_view name : listed) {
    SCOPED_TRACE(name);
    // A value in capitals stands for the user's own (FILE); any other is the word itself.
    std::size_t equals = name.find('=');
    bool placeholder =
        equals != std::string_view::npos && name[equals + 1] >= 'A' && name[equals + 1] <= 'Z';
    std::string argument(placeholder ? name.substr(0, equals) : name);
    // A WHEN is a date; any other placeholder takes any text.
    if (placeholder) argument += name.ends_with("=WHEN") ? "=today" : "=X";
    LongOptions options;
    EXPECT_NE(read_long_option(argument, options), LongOutcome::Illegal);
    EXPECT_NE(help.find("\n  " + std::string(name) + " "), std::string::npos);
  }
}

// An output that takes nothing, as a full disk does.
class FullOutput : public platform::Output {
 public:
  int reports = 0;
  void report_write_failure() override { ++reports; }

 protected:
  void emit(std::string_view) override { note_write_failure(); }
};

TEST(LongHelp, AnAnswerStandardOutputCouldNotTakeFailsAndSaysSo) {
  for (auto answer : {answer_help, answer_version}) {
    FullOutput full;
    EXPECT_EQ(answer(full), 1);
    EXPECT_EQ(full.reports, 1);
    platform::StringOutput taken;
    EXPECT_EQ(answer(taken), 0);
    EXPECT_FALSE(taken.text().empty());
  }
}

TEST(LongHelp, VersionCarriesTheLicenceLines) {
  platform::StringOutput out;
  answer_version(out);
  EXPECT_TRUE(out.text().starts_with("VORNIKAT " VORNIKAT_VERSION "\n"));
  EXPECT_NE(out.text().find("\nLicense MIT: "), std::string::npos);
  EXPECT_NE(out.text().find("There is NO WARRANTY"), std::string::npos);
}

}  // namespace
}  // namespace cli
