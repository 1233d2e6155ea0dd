#include <algorithm>
#include <string>

#include "naming/naming.h"
#include "platform/dos/dos_names.h"

namespace naming {

namespace {

constexpr std::string_view operationLetters = ".defjlmsy";
constexpr std::string_view workingMarker = "%s";
constexpr std::string_view traceBefore = "Destination = '%s', processing '%c'\n";
constexpr std::string_view traceAfter = "After processing '%c', destination = '%s'\n";
constexpr std::string_view traceFinal = "Final result = '%s', seq = %d\n\n";

}  // namespace

// The text that the date operations and the dot append, fixed at compile time.
std::string template_date_piece(char letter, const DateFields& date) {
  switch (letter) {
    case '.':
      return ".";
    case 'y':
      return date.year.substr(0, 2);
    case 'm':
      return date.month.substr(0, 2);
    case 'd':
      return date.day.substr(0, 2);
    case 'j':
      return date.dayOfYear.substr(0, 3);
    default:
      return {};
  }
}

namespace {

// The counter is read, then advanced, by each S and L.
int take_counter(SequenceState& sequence) { return sequence.sequenceCounter++; }

std::string applied_text(const TemplateOp& op, SequenceState& sequence, std::string_view baseName,
                         std::string_view extension) {
  switch (op.letter) {
    case 'f':
      return std::string(baseName);
    case 'e':
      // The dot is dropped because the template places its own. Taking substr(1) of an empty view
      // would throw.
      return std::string(extension.empty() ? extension : extension.substr(1));
    case 's':
      return sequence_number(take_counter(sequence));
    case 'l':
      return sequence_letters(take_counter(sequence));
    default:
      return op.piece;
  }
}

constexpr std::size_t baseLength = 8;
constexpr std::size_t extensionLength = 3;

// One component cut to 8.3 as DOS cuts it when it stores the name (a trailing
// dot dropped), case kept. A component DOS would refuse (a leading or second
// dot) is left whole: no file takes that name.
std::string cut_component(std::string_view component) {
  std::size_t dot = component.find('.');
  bool secondDot =
      dot != std::string_view::npos && component.find('.', dot + 1) != std::string_view::npos;
  if (dot == 0 || secondDot) return std::string(component);
  std::string cut(component.substr(0, dot).substr(0, baseLength));
  if (dot == std::string_view::npos || dot + 1 == component.size()) return cut;
  return cut + "." + std::string(component.substr(dot + 1, extensionLength));
}

// The composed name as the file system will hold it, each component cut:
// every message, the preview and the journal then name the file on disk.
std::string cut_like_dos(std::string_view name) {
  std::string cut;
  for (std::size_t start = 0;;) {
    std::size_t separator = name.find_first_of("\\/", start);
    cut += cut_component(name.substr(start, separator - start));
    if (separator == std::string_view::npos) return cut;
    cut += name[separator];
    start = separator + 1;
  }
}

void trace(Namer& namer, std::string_view pattern, std::initializer_list<std::string_view> args) {
  if (namer.options.debugTrace) namer.out.write(platform::fill(pattern, args));
}

}  // namespace

void compile_template(std::string_view value, const DateFields& date, TemplateProgram& program) {
  for (std::size_t i = 0; i < value.size() && program.ops.size() < maxTemplateOps; ++i) {
    char letter = platform::dos_lower(value[i]);
    if (letter == '[') {
      std::size_t close = value.find(']', i + 1);
      if (close == std::string_view::npos) return;  // an unclosed bracket ends this value
      program.ops.push_back({'[', std::string(value.substr(i + 1, close - i - 1))});
      i = close;
      continue;
    }
    bool named = operationLetters.find(letter) != std::string_view::npos;
    if (!named || program.lettersUsed.find(letter) != std::string::npos) continue;
    program.ops.push_back({letter, template_date_piece(letter, date)});
    program.lettersUsed.push_back(letter);
  }
}

namespace {

// The template's text for one file, each step traced under debugTrace; the
// name is cut to 8.3 when `cut` says so.
std::string compose(Namer& namer, std::string_view baseName, std::string_view extension, bool cut) {
  std::string working(workingMarker);
  for (const TemplateOp& op : namer.plan.program.ops) {
    std::string_view letter(&op.letter, 1);
    trace(namer, traceBefore, {working, letter});
    working += applied_text(op, namer.sequence, baseName, extension);
    trace(namer, traceAfter, {letter, working});
  }
  std::string name = working.substr(workingMarker.size());
  std::string destination = namer.options.destinationPath + (cut ? cut_like_dos(name) : name);
  if (namer.options.debugTrace)
    trace(namer, traceFinal, {destination, std::to_string(namer.sequence.sequenceCounter)});
  return destination;
}

}  // namespace

std::string apply_template(Namer& namer, std::string_view baseName, std::string_view extension) {
  return compose(namer, baseName, extension, false);
}

std::string template_destination(Namer& namer, std::string_view baseName,
                                 std::string_view extension) {
  return compose(namer, baseName, extension, true);
}

}  // namespace naming
