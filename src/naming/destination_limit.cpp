/*
 * Guards the length of a composed destination: up to settings::maxPathText characters pass in
 * silence, and a longer one writes E015 with both paths and returns false.
 */
#include "naming/destination_limit.h"

#include "platform/console/output.h"

namespace naming::detail {

namespace {

constexpr std::string_view destinationTooLong =
    "E015:- Destination %s is longer than 143 characters.  Nothing done with %s\n";

}  // namespace

bool fits_or_refuse(Namer& namer, std::string_view destination, std::string_view sourcePath) {
  if (destination.size() <= settings::maxPathText) return true;
  namer.out.write(platform::fill(destinationTooLong, {destination, sourcePath}));
  return false;
}

}  // namespace naming::detail
