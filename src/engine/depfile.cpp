/*
 * Builds one Make rule from a target and its prerequisites, escaping each name separately and
 * giving no text at all once a name holds a line end.
 */
#include "engine/depfile.h"

namespace terevox {

std::string MakeEscaped(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    switch (c) {
      case ' ':
      case '\t':
        // Make reads 2N+1 backslashes before a blank as N and the blank.
        for (size_t k = i; k > 0 && name[k - 1] == '\\'; --k) out += '\\';
        // For one backslash before the blank, the copied one, the loop's one and this one make
        // 2*1+1 = 3.
        out += '\\';
        break;
      case '$': out += '$'; break;
      case '#': out += '\\'; break;
      default: break;
    }
    out += c;
  }
  return out;
}

std::optional<std::string> DepfileText(std::string_view target, const std::vector<std::string>& prerequisites) {
  const auto broken = [](std::string_view name) { return name.find_first_of("\r\n") != std::string_view::npos; };
  if (broken(target)) return std::nullopt;
  std::string text = MakeEscaped(target) + ":";
  for (const std::string& p : prerequisites) {
    if (broken(p)) return std::nullopt;
    // The separating blank is added outside MakeEscaped, so it stays bare and still splits names.
    text += " " + MakeEscaped(p);
  }
  return text + "\n";
}

}  // namespace terevox
