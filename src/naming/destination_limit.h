#pragma once

#include <string_view>

#include "naming/naming.h"

namespace naming::detail {

// False, after its message, when a destination is too long to be a DOS path here.
bool fits_or_refuse(Namer& namer, std::string_view destination, std::string_view sourcePath);

}  // namespace naming::detail
