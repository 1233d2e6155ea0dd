/*
 * Picks one naming mode from the options and sends each found file to that mode's function, with
 * the template as the fallback.
 */
#include "naming/naming.h"

#include "naming/destination_limit.h"
#include "naming/fixed_modes.h"

namespace naming {

// The order is the priority: with both julianMode and dateMode set, Julian wins.
NameMode choose_name_mode(const settings::RunOptions& options) {
  if (options.julianMode) return NameMode::Julian;
  if (options.sequenceMode) return NameMode::Sequence;
  if (options.dateMode) return NameMode::DateLetters;
  return NameMode::Template;
}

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
  std::string destination = template_destination(namer, baseName, extension);
  // Composing has already advanced the counter for each S or L, so a refused file still uses up
  // its numbers.
  if (!detail::fits_or_refuse(namer, destination, sourcePath)) return std::nullopt;
  return destination;
}

}  // namespace naming
