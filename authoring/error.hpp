// authoring/error.hpp - the one error type of the selfdoc tool.
//
// Every refusal names where it comes from: a file, and a line and column when there is one.
// The command line prints it as "selfdoc: FILE:LINE:COL: message", and each further line (a
// list of places) indented below it, every line escaped on its own: a line break or a zero
// byte that comes with a name or a character is shown, never taken as the message's own.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace authoring {

class Error : public std::runtime_error {
 public:
  // line and column 0 mean "not known" and are left out of the text.
  Error(const std::string& file, int line, int column, const std::string& message,
        std::vector<std::string> more = {})
      : Error(Format(file, line, column, message), std::move(more)) {}
  explicit Error(const std::string& message, std::vector<std::string> more = {})
      : std::runtime_error(Joined(message, more)), first_(message), more_(std::move(more)) {}

  // The message's first line and the lines below it, as they are, zero bytes included.
  const std::string& first() const { return first_; }
  const std::vector<std::string>& more() const { return more_; }

 private:
  static std::string Format(const std::string& file, int line, int column,
                            const std::string& message) {
    std::string where = file;
    if (line > 0) where += ":" + std::to_string(line);
    if (line > 0 && column > 0) where += ":" + std::to_string(column);
    return where.empty() ? message : where + ": " + message;
  }
  static std::string Joined(const std::string& message, const std::vector<std::string>& more) {
    std::string text = message;
    for (const std::string& line : more)
      text += "\n  " + line;
    return text;
  }
  std::string first_;
  std::vector<std::string> more_;
};

}  // namespace authoring
