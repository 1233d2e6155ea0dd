#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "settings/run_options.h"

namespace naming {

// The four date texts, taken once at start.
struct DateFields {
  std::string year;       // the calendar year's last two digits, "00" to "99"
  std::string month;      // "01" to "12"
  std::string day;        // "01" to "31"
  std::string dayOfYear;  // "000" to "365"
};

DateFields read_date_fields(platform::DosServices& dos);
DateFields date_fields_from(const platform::DosDate& date);

// The state that changes from one file to the next. The counter is an int, not
// 16 bits, so that a template S over more than 32,767 files never wraps.
struct SequenceState {
  int sequenceCounter = 0;
  bool highestScanPending = true;
};

constexpr int lastSequenceNumber = 999;
constexpr int lastLetterIndex = 701;  // ZZ

// Reads an -a value as "%3d" does; no digits leaves the counter alone.
void take_sequence_start(std::string_view value, SequenceState& state);
// At the start of each file spec: back to 0 unless -a or -h asked to carry on.
void reset_for_file_spec(const settings::RunOptions& options, SequenceState& state);
// 0 to 701 give A to Z and AA to ZZ. Other numbers have no letters: empty text.
std::string sequence_letters(int n);
// n in decimal, zero-padded to three characters as "%03d" does: -5 gives -05.
std::string sequence_number(int n);
// value in decimal, zero-padded to width characters, a minus sign counted in.
std::string zero_padded(int value, std::size_t width);

enum class NameMode { Julian, Sequence, DateLetters, Template };
// The first of -j, -s, -d, -f that was given.
NameMode choose_name_mode(const settings::RunOptions& options);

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
  std::string dateOrder;  // the -d value's date letters, each once, in their order
  TemplateProgram program;
};

// Builds datePart from one -d value; a later -d value replaces it whole.
void build_date_part(std::string_view value, NamingPlan& plan);
// The -d text of the date letters in `order` (y, m and d).
std::string date_part_of(std::string_view order, const DateFields& date);
// The text a template's date operation (y m d j, or the dot) stands for.
std::string template_date_piece(char letter, const DateFields& date);
// Adds the operations of one -f value to the program; never fails.
void compile_template(std::string_view value, const DateFields& date, TemplateProgram& program);

// Everything a naming decision reads or changes.
struct Namer {
  const settings::RunOptions& options;
  const NamingPlan& plan;
  NameMode mode;
  SequenceState& sequence;
  platform::DosServices& dos;
  platform::Output& out;
};

// Composes the template's name for one file, tracing each step under debugTrace.
std::string apply_template(Namer& namer, std::string_view baseName, std::string_view extension);
// The same name as the file system will hold it: each component cut to 8.3
// as DOS stores it, so that every message names the file on disk.
std::string template_destination(Namer& namer, std::string_view baseName,
                                 std::string_view extension);
// The destination for one found file, or nothing after its message was printed.
// A destination longer than settings::maxPathText is refused, never cut.
std::optional<std::string> make_destination_name(Namer& namer, std::string_view sourcePath,
                                                 std::string_view baseName,
                                                 std::string_view extension);

}  // namespace naming
