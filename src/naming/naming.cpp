#include "naming/naming.h"

#include "naming/fixed_modes.h"

namespace naming {

namespace {

constexpr std::string_view destinationTooLong =
    "E015:- Destination %s is longer than 143 characters.  Nothing done with %s\n";

}  // namespace

NameMode choose_name_mode(const cli::RunOptions& options) {
  if (options.julianMode) return NameMode::Julian;
  if (options.sequenceMode) return NameMode::Sequence;
  if (options.dateMode) return NameMode::DateLetters;
  return NameMode::Template;
}

namespace detail {

bool fits_or_refuse(Namer& namer, std::string_view destination, std::string_view sourcePath) {
  if (destination.size() <= cli::maxPathText) return true;
  namer.out.write(platform::fill(destinationTooLong, {destination, sourcePath}));
  return false;
}

}  // namespace detail

std::optional<std::string> make_destination_name(Namer& namer, std::string_view sourcePath,
                                                 std::string_view baseName,
                                                 std::string_view extension) {
  switch (namer.mode) {
    case NameMode::Julian:
      return detail::julian_name(namer, sourcePath, baseName);
    case NameMode::Sequence:
      return detail::sequence_name(namer, sourcePath, baseName);
    case NameMode::DateLetters:
      return detail::date_letters_name(namer, sourcePath, extension);
    case NameMode::Template:
      break;
  }
  std::string destination = apply_template(namer, baseName, extension);
  if (!detail::fits_or_refuse(namer, destination, sourcePath)) return std::nullopt;
  return destination;
}

}  // namespace naming
