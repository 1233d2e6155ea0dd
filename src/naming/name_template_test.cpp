#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "naming/naming.h"
#include "naming/naming_fixture.h"

namespace naming {
namespace {

std::string letters_of(const TemplateProgram& program) {
  std::string letters;
  for (const TemplateOp& op : program.ops) letters.push_back(op.letter);
  return letters;
}

TEST(NameTemplate, ComposesEachTemplateOfTheTable) {
  struct Case {
    const char* description;
    std::vector<const char*> values;  // one per -f, in order
    const char* letters;              // the operations compiled
    const char* destination;
    int counterAfter;
  };
  const Case cases[] = {
      {"date, dot, number", {"YMD.S"}, "ymd.s", "891225.003", 4},
      {"date with own extension", {"YMD.E"}, "ymd.e", "891225.DAT", 3},
      {"name and day of year", {"FJ.E"}, "fj.e", "FRED358.DAT", 3},
      {"name and number", {"FS.E"}, "fs.e", "FRED003.DAT", 4},
      {"no dot", {"MDS"}, "mds", "1225003", 4},
      {"name, dot, number", {"F.S"}, "f.s", "FRED.003", 4},
      {"bracketed text keeps its case", {"[xmas]Y[-Z].S"}, "[y[.s", "xmas89-Z.003", 4},
      {"number alone", {"S"}, "s", "003", 4},
      {"the file's own name", {"F.E"}, "f.e", "FRED.DAT", 3},
      {"extension first", {"ES.F"}, "es.f", "DAT003.FRED", 4},
      {"number, day, letters", {"SJL"}, "sjl", "003358E", 5},
      {"long name left to the file system", {"FEYMD.S"}, "feymd.s", "FREDDAT891225.003", 4},
      {"a repeated F is ignored", {"YMDSFE.F"}, "ymdsfe.", "891225003FREDDAT.", 4},
      {"repeated S are ignored", {"SS.S"}, "s.", "003.", 4},
      {"leading dot is not refused", {".S"}, ".s", ".003", 4},
      {"lower case compiles alike", {"ymd.s"}, "ymd.s", "891225.003", 4},
      {"characters naming nothing vanish", {"Y-M-D"}, "ymd", "891225", 3},
      {"bracketed separators stay", {"Y[-]M[-]D"}, "y[m[d", "89-12-25", 3},
      {"empty brackets append nothing", {"[]"}, "[", "", 3},
      {"a bracket inside brackets is text", {"[a[b]c]"}, "[", "a[b", 3},
      {"an unclosed bracket ends the value", {"F[abc"}, "f", "FRED", 3},
      {"an unclosed bracket hides later letters", {"F[S.E"}, "f", "FRED", 3},
      {"a per cent sign is plain text", {"[50%]"}, "[", "50%", 3},
      {"a format marker is plain text", {"[%s%d]F"}, "[f", "%s%dFRED", 3},
      {"empty template", {""}, "", "", 3},
      {"digits and blanks name nothing", {"12 ]x"}, "", "", 3},
      {"eleven bracket pairs keep ten",
       {"[a][b][c][d][e][f][g][h][i][j][k]"},
       "[[[[[[[[[[",
       "abcdefghij",
       3},
      {"several values add to one program", {"F.S", "FE"}, "f.se", "FRED.003DAT", 4},
      {"a full program ignores later values",
       {"[a][b][c][d][e][f][g][h][i]", "[j]S", "F"},
       "[[[[[[[[[[",
       "abcdefghij",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingFixture fixture;
    for (const char* value : c.values)
      compile_template(value, fixture.plan.date, fixture.plan.program);
    fixture.sequence.sequenceCounter = 3;
    Namer namer = fixture.namer(NameMode::Template);
    EXPECT_EQ(letters_of(fixture.plan.program), c.letters);
    EXPECT_EQ(apply_template(namer, "FRED", ".DAT"), c.destination);
    EXPECT_EQ(fixture.sequence.sequenceCounter, c.counterAfter);
    EXPECT_EQ(fixture.out.text(), "") << "a template prints nothing without debugTrace";
  }
}

TEST(NameTemplate, WritesTheCounterAndLettersForEachValue) {
  struct Case {
    const char* description;
    const char* value;
    int counter;
    const char* destination;
  };
  const Case cases[] = {
      {"S at the last three-digit number", "S", 999, "999"},
      {"S past 999 takes four digits", "S", 1000, "1000"},
      {"S after a negative start", "S", -5, "-05"},
      {"L at 0 is A, never empty", "L", 0, "A"},
      {"L at 25", "L", 25, "Z"},
      {"L at 26", "L", 26, "AA"},
      {"L at 701", "L", 701, "ZZ"},
      {"L past ZZ writes nothing", "F.L", 702, "FRED."},
      {"L below 0 writes nothing", "F.L", -1, "FRED."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingFixture fixture;
    compile_template(c.value, fixture.plan.date, fixture.plan.program);
    fixture.sequence.sequenceCounter = c.counter;
    Namer namer = fixture.namer(NameMode::Template);
    EXPECT_EQ(apply_template(namer, "FRED", ".DAT"), c.destination);
    EXPECT_EQ(fixture.sequence.sequenceCounter, c.counter + 1);
  }
}

TEST(NameTemplate, AdvancesTheCounterFromOneFileToTheNext) {
  NamingFixture fixture;
  compile_template("SL", fixture.plan.date, fixture.plan.program);
  Namer namer = fixture.namer(NameMode::Template);
  EXPECT_EQ(apply_template(namer, "THIS", ".DAT"), "000B");
  EXPECT_EQ(apply_template(namer, "THAT", ".DAT"), "002D");
  EXPECT_EQ(fixture.sequence.sequenceCounter, 4);

  NamingFixture letters;
  compile_template("F.L", letters.plan.date, letters.plan.program);
  Namer letterNamer = letters.namer(NameMode::Template);
  EXPECT_EQ(apply_template(letterNamer, "THIS", ".DAT"), "THIS.A");
  EXPECT_EQ(apply_template(letterNamer, "THAT", ".DAT"), "THAT.B");
}

TEST(NameTemplate, TakesTheDatePiecesWhenCompiled) {
  NamingFixture fixture;
  DateFields date{"124", "02", "29", "059"};
  compile_template("YMDJ", date, fixture.plan.program);
  Namer namer = fixture.namer(NameMode::Template);
  EXPECT_EQ(apply_template(namer, "FRED", ".DAT"), "120229059")
      << "Y takes the first two characters of a three-digit year";
}

TEST(NameTemplate, PutsTheFileTextAndDestinationPathInLiterally) {
  struct Case {
    const char* description;
    const char* destinationPath;
    const char* value;
    const char* baseName;
    const char* extension;
    const char* destination;
  };
  const Case cases[] = {
      {"destination path in front", "D:\\OUT\\", "F.S", "FRED", ".DAT", "D:\\OUT\\FRED.003"},
      {"a file without extension keeps the dot", "", "F.E", "README", "", "README."},
      {"a per cent sign in the base name", "", "F.E", "50%OFF", ".D%S", "50%OFF.D%S"},
      {"a template without operations gives the path alone", "C:\\X\\", "", "FRED", ".DAT",
       "C:\\X\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingFixture fixture;
    fixture.options.destinationPath = c.destinationPath;
    fixture.sequence.sequenceCounter = 3;
    compile_template(c.value, fixture.plan.date, fixture.plan.program);
    Namer namer = fixture.namer(NameMode::Template);
    EXPECT_EQ(apply_template(namer, c.baseName, c.extension), c.destination);
  }
}

TEST(NameTemplate, TracesEveryStepUnderDebug) {
  NamingFixture fixture;
  fixture.options.debugTrace = true;
  fixture.sequence.sequenceCounter = 3;
  compile_template("YMD.S", fixture.plan.date, fixture.plan.program);
  Namer namer = fixture.namer(NameMode::Template);
  EXPECT_EQ(apply_template(namer, "FRED", ".DAT"), "891225.003");
  EXPECT_EQ(fixture.out.text(),
            "Destination = '%s', processing 'y'\n"
            "After processing 'y', destination = '%s89'\n"
            "Destination = '%s89', processing 'm'\n"
            "After processing 'm', destination = '%s8912'\n"
            "Destination = '%s8912', processing 'd'\n"
            "After processing 'd', destination = '%s891225'\n"
            "Destination = '%s891225', processing '.'\n"
            "After processing '.', destination = '%s891225.'\n"
            "Destination = '%s891225.', processing 's'\n"
            "After processing 's', destination = '%s891225.003'\n"
            "Final result = '891225.003', seq = 4\n"
            "\n");
}

TEST(NameTemplate, TraceShowsTheMarkerAndLiteralTextWithAPath) {
  NamingFixture fixture;
  fixture.options.debugTrace = true;
  fixture.options.destinationPath = "D:\\OUT\\";
  fixture.sequence.sequenceCounter = -5;
  compile_template("[%d]f", fixture.plan.date, fixture.plan.program);
  Namer namer = fixture.namer(NameMode::Template);
  apply_template(namer, "A%sB", "");
  EXPECT_EQ(fixture.out.text(),
            "Destination = '%s', processing '['\n"
            "After processing '[', destination = '%s%d'\n"
            "Destination = '%s%d', processing 'f'\n"
            "After processing 'f', destination = '%s%dA%sB'\n"
            "Final result = 'D:\\OUT\\%dA%sB', seq = -5\n"
            "\n");
}

TEST(NameTemplate, TraceOfAnEmptyTemplateIsTheFinalLineAlone) {
  NamingFixture fixture;
  fixture.options.debugTrace = true;
  Namer namer = fixture.namer(NameMode::Template);
  EXPECT_EQ(apply_template(namer, "FRED", ".DAT"), "");
  EXPECT_EQ(fixture.out.text(), "Final result = '', seq = 0\n\n");
}

}  // namespace
}  // namespace naming
