/*
 * Splits recipe text into words and writes option values back as recipe text. SplitRecipe makes
 * one pass with a Splitter, a cursor that counts lines as it takes characters and stops at the
 * first open quote or dangling backslash. RecipeText walks the option table and writes a line for
 * an option whose shown value differs from the default. Its quoting follows the rules the Splitter
 * reads by, so the two must change together.
 */
#include "engine/recipe.h"

namespace terevox {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A value that would not read back as one word as it is.
bool NeedsQuotes(std::string_view value) {
  if (value.empty()) return true;
  for (char c : value)
    if (Blank(c) || c == '\'' || c == '"' || c == '\\') return true;
  // A '#' needs no quotes: the value follows "--name=", and a '#' opens a comment only at the
  // start of a word.
  return false;
}

std::string Quote(std::string_view value) {
  if (!NeedsQuotes(value)) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Splits the text as a shell would, each word with its first line.
class Splitter {
 public:
  explicit Splitter(std::string_view text) : text_(text) {}

  RecipeWords Run() {
    while (SkipBlanks()) {
      if (text_[at_] == '#') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        continue;
      }
      // Kept before Word runs, as a newline inside quotes moves line_ on.
      const int start = line_;
      std::string word;
      if (!Word(word)) {
        out_.error_line = error_line_;
        // The words split before the error stay in the result beside it.
        return std::move(out_);
      }
      out_.words.push_back({std::move(word), start});
    }
    return std::move(out_);
  }

 private:
  // Past blanks; false at the end.
  bool SkipBlanks() {
    for (; at_ < text_.size() && Blank(text_[at_]); ++at_)
      if (text_[at_] == '\n') ++line_;
    return at_ < text_.size();
  }

  char Take() {
    const char c = text_[at_++];
    if (c == '\n') ++line_;
    return c;
  }

  bool Fail(const char* why, int line) {
    out_.error = why;
    error_line_ = line;
    return false;
  }

  bool Word(std::string& word) {
    while (at_ < text_.size() && !Blank(text_[at_])) {
      const char c = Take();
      if (c == '\\') {
        // The newline is not taken yet, so line_ is still the backslash's line.
        if (at_ >= text_.size() || text_[at_] == '\n' || text_[at_] == '\r')
          return Fail("a backslash ends the line (an option is one line)", line_);
        word += Take();
      } else if (c == '\'' || c == '"') {
        // Quoted parts join their neighbours: a"b c"d is the one word ab cd.
        if (!Quoted(c, word)) return false;
      } else {
        word += c;
      }
    }
    return true;
  }

  // Up to the closing quote; in "...", a backslash before " or \ takes it.
  bool Quoted(char quote, std::string& word) {
    const int start = line_;
    while (at_ < text_.size()) {
      const char c = Take();
      if (c == quote) return true;
      if (quote == '"' && c == '\\' && at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\\'))
        word += Take();
      else
        word += c;
    }
    return Fail(quote == '"' ? "the double quote is not closed" : "the single quote is not closed", start);
  }

  std::string_view text_;
  size_t at_ = 0;
  int line_ = 1;
  int error_line_ = 0;
  RecipeWords out_;
};

}  // namespace

RecipeWords SplitRecipe(std::string_view text) { return Splitter(text).Run(); }

std::string RecipeText(const OptionValues& v) {
  const OptionValues defaults = OptionValues::Defaults();
  std::string text;
  for (const OptionDef& def : OptionTable()) {
    if (def.show == nullptr) continue;
    const std::optional<std::string> now = def.show(v);
    // Options with nothing to show are skipped like those at their default.
    if (!now || now == def.show(defaults)) continue;
    text += std::string("--") + def.name;
    // (An optional value in brackets is left out when empty.)
    if (def.value != nullptr && !(def.value[0] == '[' && now->empty())) text += "=" + Quote(*now);
    text += '\n';
  }
  return text;
}

}  // namespace terevox
