#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::int21 {

// Splits a DOS command tail into arguments as a DOS C start-up does: blanks
// and tabs separate; a double quote starts or ends a quoted stretch in which
// blanks are kept, and is itself dropped; 2n backslashes before a quote give
// n backslashes and the quote acts, 2n+1 give n and a literal quote;
// backslashes before anything else are plain characters, so "-p:D:\LOGS\"
// would keep its quote: type D:\LOGS\ without quotes.
std::vector<std::string> split_command_tail(std::string_view tail);

}  // namespace platform::int21
