// authoring/error.hpp - the one error type of the selfdoc tool.
//
// Every refusal names where it comes from: a file, and a line and column when there is one.
// The command line prints it as "selfdoc: FILE:LINE:COL: message".
#pragma once

#include <stdexcept>
#include <string>

namespace authoring {

class Error : public std::runtime_error {
 public:
  // line and column 0 mean "not known" and are left out of the text.
  Error(const std::string& file, int line, int column, const std::string& message)
      : std::runtime_error(Format(file, line, column, message)) {}
  explicit Error(const std::string& message) : std::runtime_error(message) {}

 private:
  static std::string Format(const std::string& file, int line, int column,
                            const std::string& message) {
    std::string where = file;
    if (line > 0) where += ":" + std::to_string(line);
    if (line > 0 && column > 0) where += ":" + std::to_string(column);
    return where.empty() ? message : where + ": " + message;
  }
};

}  // namespace authoring
