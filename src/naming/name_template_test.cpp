/*
 * Checks how template text turns into a file name, from compiling the letters to the trace printed
 * on the way. Values are compiled into the fixture's plan first; a namer from the same fixture
 * then walks the compiled operations in template_destination. The namer refers to the fixture's
 * options, plan and sequence instead of copying them, so a counter advanced while composing can be
 * read back from the fixture. Each table row gets a fresh fixture, because program and counter
 * both carry state from one call to the next. The first test also renames a file on the in-memory
 * host, to compare the composed name with the stored one.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "naming/naming.h"
#include "naming/naming_fixture.h"

namespace naming {
namespace {

// Gives one character per compiled operation, in order. A bracketed text shows up as '[' whatever
// it holds, and a repeated letter that was dropped is simply absent, so both rules can be checked
// in one short string.
std::string letters_of(const TemplateProgram& program) {
  std::string letters;
  for (const TemplateOp& op : program.ops) letters.push_back(op.letter);
  return letters;
}

// Every case names FRED.DAT of 25 December 1989 from counter 3, then renames it
// as the file handling would, to show the name that the DOS layer stores: the
// name composed is that name, case aside, so that every message names it.
TEST(NameTemplate, ComposesEachTemplateOfTheTable) {
  constexpr const char* kept = nullptr;  // the rename fails and FRED.DAT keeps its name
  struct Case {
    const char* description;
    std::vector<const char*> values;  // one per -f, in order
    const char* letters;              // the operations compiled
    const char* destination;
    // S and L each take one number: SJL starts at 3, writes 003, then 358 for the day of the year,
    // then E for number 4, and leaves 5.
    int counterAfter;
    // The name found on the host after the rename, in upper case, or null where the rename has to
    // fail.
    const char* stored;
  };
  // Cutting happens after the whole text is composed. FEYMD.S gives FREDDAT891225.003, whose base
  // is cut to FREDDAT8. YMDSFE.F loses its second F and gives 891225003FREDDAT. with a bare dot at
  // the end, so eight characters remain and the dot goes.
  const Case cases[] = {
      {"date, dot, number", {"YMD.S"}, "ymd.s", "891225.003", 4, "891225.003"},
      {"date with own extension", {"YMD.E"}, "ymd.e", "891225.DAT", 3, "891225.DAT"},
      {"name and day of year", {"FJ.E"}, "fj.e", "FRED358.DAT", 3, "FRED358.DAT"},
      {"name and number", {"FS.E"}, "fs.e", "FRED003.DAT", 4, "FRED003.DAT"},
      {"no dot", {"MDS"}, "mds", "1225003", 4, "1225003"},
      {"name, dot, number", {"F.S"}, "f.s", "FRED.003", 4, "FRED.003"},
      {"bracketed text keeps its case",
       {"[xmas]Y[-Z].S"},
       "[y[.s",
       "xmas89-Z.003",
       4,
       "XMAS89-Z.003"},
      {"number alone", {"S"}, "s", "003", 4, "003"},
      {"the file's own name is taken", {"F.E"}, "f.e", "FRED.DAT", 3, kept},
      {"extension first", {"ES.F"}, "es.f", "DAT003.FRE", 4, "DAT003.FRE"},
      {"number, day, letters", {"SJL"}, "sjl", "003358E", 5, "003358E"},
      {"a long name cut to 8.3 where it is composed",
       {"FEYMD.S"},
       "feymd.s",
       "FREDDAT8.003",
       4,
       "FREDDAT8.003"},
      {"a repeated F is ignored", {"YMDSFE.F"}, "ymdsfe.", "89122500", 4, "89122500"},
      {"repeated S are ignored", {"SS.S"}, "s.", "003", 4, "003"},
      {"leading dot is not refused here", {".S"}, ".s", ".003", 4, kept},
      {"lower case compiles alike", {"ymd.s"}, "ymd.s", "891225.003", 4, "891225.003"},
      {"characters naming nothing vanish", {"Y-M-D"}, "ymd", "891225", 3, "891225"},
      {"bracketed separators stay", {"Y[-]M[-]D"}, "y[m[d", "89-12-25", 3, "89-12-25"},
      {"empty brackets append nothing", {"[]"}, "[", "", 3, kept},
      {"a bracket inside brackets is text", {"[a[b]c]"}, "[", "a[b", 3, kept},
      {"an unclosed bracket ends the value", {"F[abc"}, "f", "FRED", 3, "FRED"},
      {"an unclosed bracket hides later letters", {"F[S.E"}, "f", "FRED", 3, "FRED"},
      {"a per cent sign is plain text", {"[50%]"}, "[", "50%", 3, "50%"},
      {"a format marker is plain text", {"[%s%d]F"}, "[f", "%s%dFRED", 3, "%S%DFRED"},
      {"empty template", {""}, "", "", 3, kept},
      {"digits and blanks name nothing", {"12 ]x"}, "", "", 3, kept},
      {"eleven bracket pairs keep ten",
       {"[a][b][c][d][e][f][g][h][i][j][k]"},
       "[[[[[[[[[[",
       "abcdefgh",
       3,
       "ABCDEFGH"},
      {"several values add to one program", {"F.S", "FE"}, "f.se", "FRED.003", 4, "FRED.003"},
      {"a full program ignores later values",
       {"[a][b][c][d][e][f][g][h][i]", "[j]S", "F"},
       "[[[[[[[[[[",
       "abcdefgh",
       3,
       "ABCDEFGH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingFixture fixture;
    fixture.start_dos();
    fixture.host.add_file("/c/FRED.DAT");
    // All values of a row go into one program, so the letters already used and the limit of ten
    // operations carry over. After F.S, the value FE adds only E; after ten bracketed texts,
    // neither S nor F gets in, and the counter stays at 3.
    for (const char* value : c.values)
      compile_template(value, fixture.plan.date, fixture.plan.program);
    fixture.sequence.sequenceCounter = 3;
    Namer namer = fixture.namer(NameMode::Template);
    EXPECT_EQ(letters_of(fixture.plan.program), c.letters);
    std::string destination = template_destination(namer, "FRED", ".DAT");
    EXPECT_EQ(destination, c.destination);
    EXPECT_EQ(fixture.sequence.sequenceCounter, c.counterAfter);
    EXPECT_EQ(fixture.out.text(), "") << "a template prints nothing without debugTrace";
    // Composing keeps the case of bracketed text while the host lists names in upper case, so the
    // two are compared after raising the composed one. Rows with no stored name have nothing to
    // compare.
    if (c.stored) {
      std::string upper = destination;
      // The cast to unsigned char is needed because toupper is undefined for negative values other
      // than EOF, which a plain char may hold.
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(upper, c.stored);
    }
    // Zero means success. The rename must fail for a name already taken, such as FRED.DAT itself,
    // for the leading dot of .003 and for an empty name.
    int renamed = fixture.dos.rename("FRED.DAT", destination);
    EXPECT_EQ(renamed == 0, c.stored != nullptr);
    // The directory must hold exactly one file either way: the new name after a success, or
    // FRED.DAT untouched after a failure.
    EXPECT_EQ(fixture.host.names_in("/c"),
              std::vector<std::string>{c.stored ? c.stored : "FRED.DAT"});
  }
}

TEST(NameTemplate, CompilesEachOperationWithItsPieceInEitherCase) {
  struct Case {
    const char* typed;
    char letter;
    // Empty for F, E, S and L, whose text depends on the file or the counter and is worked out
    // only when a name is composed.
    const char* piece;     // fixed when compiled
    const char* appended;  // for FRED.DAT with counter 3
    int counterStep;
  };
  // 29 February 2024: Y gives the year's last two digits.
  const DateFields date{"24", "02", "29", "059"};
  // E appends DAT without the dot that the extension arrives with. A lone dot survives the cut to
  // 8.3, because a component that starts with a dot is left whole.
  const Case cases[] = {
      {".", '.', ".", ".", 0},   {"[Ab c]", '[', "Ab c", "Ab c", 0}, {"y", 'y', "24", "24", 0},
      {"m", 'm', "02", "02", 0}, {"d", 'd', "29", "29", 0},          {"j", 'j', "059", "059", 0},
      {"f", 'f', "", "FRED", 0}, {"e", 'e', "", "DAT", 0},           {"s", 's', "", "003", 1},
      {"l", 'l', "", "D", 1},
  };
  for (const Case& c : cases) {
    std::string upper = c.typed;
    // Only single characters are raised. The bracketed text must keep its case, so that row runs
    // twice with the same input, as does the dot.
    if (upper.size() == 1) upper[0] = static_cast<char>(std::toupper(upper[0]));
    for (const std::string& typed : {std::string(c.typed), upper}) {
      SCOPED_TRACE(typed);
      NamingFixture fixture;
      compile_template(typed, date, fixture.plan.program);
      // Stops the test here when nothing was compiled, since the next lines read the first
      // operation.
      ASSERT_EQ(fixture.plan.program.ops.size(), 1u);
      EXPECT_EQ(fixture.plan.program.ops[0].letter, c.letter);
      EXPECT_EQ(fixture.plan.program.ops[0].piece, c.piece);
      fixture.sequence.sequenceCounter = 3;
      Namer namer = fixture.namer(NameMode::Template);
      EXPECT_EQ(template_destination(namer, "FRED", ".DAT"), c.appended);
      EXPECT_EQ(fixture.sequence.sequenceCounter, 3 + c.counterStep);
    }
  }
}

TEST(NameTemplate, WritesTheCounterAndLettersForEachValue) {
  struct Case {
    const char* description;
    const char* value;
    int counter;
    const char* destination;
  };
  // Three digits are a minimum width, not a limit, and the minus sign counts as one of them.
  // Letters run from 0 to 701: 26 single ones, then 676 pairs. Outside that range L adds nothing,
  // so F.L composes FRED. and the cut drops the dot.
  const Case cases[] = {
      {"S at the last three-digit number", "S", 999, "999"},
      {"S past 999 takes four digits", "S", 1000, "1000"},
      {"S after a negative start", "S", -5, "-05"},
      {"L at 0 is A, never empty", "L", 0, "A"},
      {"L at 25", "L", 25, "Z"},
      {"L at 26", "L", 26, "AA"},
      {"L at 701", "L", 701, "ZZ"},
      {"L past ZZ writes nothing (and the bare dot goes)", "F.L", 702, "FRED"},
      {"L below 0 writes nothing", "F.L", -1, "FRED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingFixture fixture;
    compile_template(c.value, fixture.plan.date, fixture.plan.program);
    fixture.sequence.sequenceCounter = c.counter;
    Namer namer = fixture.namer(NameMode::Template);
    EXPECT_EQ(template_destination(namer, "FRED", ".DAT"), c.destination);
    // The counter moves on by one even where L had no letters to write.
    EXPECT_EQ(fixture.sequence.sequenceCounter, c.counter + 1);
  }
}

TEST(NameTemplate, AdvancesTheCounterFromOneFileToTheNext) {
  NamingFixture fixture;
  compile_template("SL", fixture.plan.date, fixture.plan.program);
  // One namer serves both files, so the second carries on where the first stopped: S takes 0 and L
  // takes 1 for THIS, then S takes 2 and L takes 3 for THAT.
  Namer namer = fixture.namer(NameMode::Template);
  EXPECT_EQ(template_destination(namer, "THIS", ".DAT"), "000B");
  EXPECT_EQ(template_destination(namer, "THAT", ".DAT"), "002D");
  EXPECT_EQ(fixture.sequence.sequenceCounter, 4);

  // A second fixture starts again from 0. With a single L in the template each file uses one
  // number, giving A and then B.
  NamingFixture letters;
  compile_template("F.L", letters.plan.date, letters.plan.program);
  Namer letterNamer = letters.namer(NameMode::Template);
  EXPECT_EQ(template_destination(letterNamer, "THIS", ".DAT"), "THIS.A");
  EXPECT_EQ(template_destination(letterNamer, "THAT", ".DAT"), "THAT.B");
}

TEST(NameTemplate, TakesTheDatePiecesWhenCompiled) {
  NamingFixture fixture;
  DateFields date{"124", "02", "29", "059"};
  // This date differs from the one in the fixture's plan, which would give 891225.358. The
  // expected name therefore shows that composing uses the pieces stored at compile time and does
  // not look at the plan's date again.
  compile_template("YMD.J", date, fixture.plan.program);
  Namer namer = fixture.namer(NameMode::Template);
  EXPECT_EQ(template_destination(namer, "FRED", ".DAT"), "120229.059")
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
  // The path is put in front after the name has been cut, so its own components are never
  // shortened. With no operations the name is empty and only the path remains.
  const Case cases[] = {
      {"destination path in front", "D:\\OUT\\", "F.S", "FRED", ".DAT", "D:\\OUT\\FRED.003"},
      {"a file without extension: the bare dot goes, as DOS drops it", "", "F.E", "README", "",
       "README"},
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
    EXPECT_EQ(template_destination(namer, c.baseName, c.extension), c.destination);
  }
}

TEST(NameTemplate, TracesEveryStepUnderDebug) {
  NamingFixture fixture;
  fixture.options.debugTrace = true;
  fixture.sequence.sequenceCounter = 3;
  compile_template("YMD.S", fixture.plan.date, fixture.plan.program);
  Namer namer = fixture.namer(NameMode::Template);
  EXPECT_EQ(template_destination(namer, "FRED", ".DAT"), "891225.003");
  // Each operation writes a line before and after it runs, with its letter in lower case although
  // the value was typed in capitals. The working text begins with a %s marker that is removed
  // before the final line, and seq is the counter after S took 3.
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
  // The returned name is not needed, as the final trace line repeats it.
  template_destination(namer, "A%sB", "");
  // Per cent signs from the template and the base name come through as plain text. The path
  // appears only in the final line, and seq is written without padding: -5, where S would write
  // -05.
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
  // With no operations the loop writes nothing, so only the closing line and its blank line are
  // left.
  EXPECT_EQ(template_destination(namer, "FRED", ".DAT"), "");
  EXPECT_EQ(fixture.out.text(), "Final result = '', seq = 0\n\n");
}

}  // namespace
}  // namespace naming
