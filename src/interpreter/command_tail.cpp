#include "interpreter/command_tail.h"

#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"

namespace interpreter {

namespace {

constexpr std::string_view copyCommand = "COPY";
// Characters that no DOS path may hold, besides the control characters: the
// wildcards, which COPY would expand, and the characters that DOS acts on as
// redirection or pipes, or that are invalid in names.
constexpr std::string_view refusedCharacters = "*?\"[]<>|";

bool is_delimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

bool ends_word(char c) { return is_delimiter(c) || c == '/' || c == '+'; }

using platform::dos_upper;

bool is_letter(char c) {
  char upper = dos_upper(c);
  return upper >= 'A' && upper <= 'Z';
}

bool equals_folded(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (dos_upper(word[i]) != upper[i]) return false;
  }
  return true;
}

bool is_path_character(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7f) return false;
  return refusedCharacters.find(c) == std::string_view::npos;
}

// A colon may only follow a drive letter at the start.
bool is_valid_operand(std::string_view word) {
  std::size_t start = word.size() >= 2 && word[1] == ':' && is_letter(word[0]) ? 2 : 0;
  for (std::size_t i = start; i < word.size(); ++i) {
    if (word[i] == ':' || !is_path_character(word[i])) return false;
  }
  return true;
}

struct Words {
  std::vector<std::string_view> words;
  TailProblem problem = TailProblem::None;
  std::string detail;
};

// Splits the tail into words and stops at the first switch or '+'.
Words split_words(std::string_view tail) {
  Words result;
  std::size_t i = 0;
  while (i < tail.size()) {
    char c = tail[i];
    if (is_delimiter(c)) {
      ++i;
    } else if (c == '/') {
      result.problem = TailProblem::Switch;
      result.detail = tail.substr(i, i + 1 < tail.size() ? 2 : 1);
      return result;
    } else if (c == '+') {
      result.problem = TailProblem::Concatenation;
      result.detail = "+";
      return result;
    } else {
      std::size_t end = i;
      while (end < tail.size() && !ends_word(tail[end])) ++end;
      result.words.push_back(tail.substr(i, end - i));
      i = end;
    }
  }
  return result;
}

CommandTail failure(TailProblem problem, std::string detail = {}) {
  CommandTail result;
  result.problem = problem;
  result.detail = std::move(detail);
  return result;
}

}  // namespace

CommandTail parse_command_tail(std::string_view tail) {
  Words split = split_words(tail);
  if (split.words.empty() && split.problem == TailProblem::None) {
    return failure(TailProblem::Empty);
  }
  // The command word is judged first: "DIR/W" is a bad command, not a bad switch.
  if (!split.words.empty() && !equals_folded(split.words.front(), copyCommand)) {
    return failure(TailProblem::NotCopy, std::string(split.words.front()));
  }
  if (split.words.empty()) return failure(TailProblem::NotCopy, split.detail);
  if (split.problem != TailProblem::None) return failure(split.problem, split.detail);
  if (split.words.size() != 3) return failure(TailProblem::OperandCount);
  for (std::size_t i = 1; i < 3; ++i) {
    if (!is_valid_operand(split.words[i])) {
      return failure(TailProblem::BadOperand, std::string(split.words[i]));
    }
  }
  CommandTail result;
  result.source = split.words[1];
  result.destination = split.words[2];
  return result;
}

}  // namespace interpreter
