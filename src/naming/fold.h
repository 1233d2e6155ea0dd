#pragma once

namespace naming {

// DOS folds A to Z only; every other character stays as it is.
inline char fold_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace naming
