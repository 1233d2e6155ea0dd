#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run_options.h"
#include "platform/dos.h"
#include "platform/output.h"

namespace naming {

// The four date texts, taken once at start.
struct DateFields {
  std::string year;       // years since 1900, "%02d"
  std::string month;      // "01" to "12"
  std::string day;        // "01" to "31"
  std::string dayOfYear;  // "000" to "365"
};

DateFields read_date_fields(platform::DosServices& dos);
DateFields date_fields_from(const platform::DosDate& date);

// The state that changes from one file to the next.
struct SequenceState {
  int sequenceCounter = 0;
  bool highestScanPending = true;
};

// Reads an -a value as "%3d" does; no digits leaves the counter alone.
void take_sequence_start(std::string_view value, SequenceState& state);
// 0 to 701 give A to Z and AA to ZZ. Other numbers have no letters: empty text.
std::string sequence_letters(int n);

enum class NameMode { Julian, Sequence, DateLetters, Template };
NameMode choose_name_mode(const cli::RunOptions& options);

constexpr std::size_t maxTemplateOps = 10;

struct TemplateOp {
  char letter = 0;  // '.', '[', or one of d e f j l m s y
  std::string piece;
};

struct TemplateProgram {
  std::vector<TemplateOp> ops;
  std::string lettersUsed;
};

// What the naming switches built while the arguments were read.
struct NamingPlan {
  DateFields date;
  std::string datePart;
  std::string dateLettersUsed;  // y, m, d already placed by an earlier -d value
  TemplateProgram program;
};

// Builds datePart from one -d value (called once per -d, in order).
void build_date_part(std::string_view value, NamingPlan& plan);
void compile_template(std::string_view value, const DateFields& date, TemplateProgram& program);

// Everything a naming decision reads or changes.
struct Namer {
  const cli::RunOptions& options;
  const NamingPlan& plan;
  NameMode mode;
  SequenceState& sequence;
  platform::DosServices& dos;
  platform::Output& out;
};

std::string apply_template(Namer& namer, std::string_view baseName, std::string_view extension);
// The destination for one found file, or nothing after its message was printed.
std::optional<std::string> make_destination_name(Namer& namer, std::string_view sourcePath,
                                                 std::string_view baseName,
                                                 std::string_view extension);

}  // namespace naming
