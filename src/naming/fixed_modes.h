#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "naming/naming.h"

// The three modes that search for a free name, for make_destination_name.
namespace naming::detail {

std::optional<std::string> julian_name(Namer& namer, std::string_view sourcePath,
                                       std::string_view baseName);
std::optional<std::string> sequence_name(Namer& namer, std::string_view sourcePath,
                                         std::string_view baseName);
std::optional<std::string> date_letters_name(Namer& namer, std::string_view sourcePath,
                                             std::string_view extension);

}  // namespace naming::detail
