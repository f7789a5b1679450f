// authoring/cli.hpp - the selfdoc command line: build, inspect, extract, verify.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace authoring {

// Exit codes of the tool.
constexpr int kExitOk = 0;
constexpr int kExitError = 1;  // bad input, a damaged document, an I/O error
constexpr int kExitUsage = 2;  // the command line itself is wrong

// Runs the tool on its arguments (without the program name); what it prints goes to out and
// err. tool_path is the tool's own file, where the stub is looked for.
int RunSelfdoc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& tool_path);

// The stub of the default target beside the tool (DIR/selfdoc-viewer) or installed
// (DIR/../lib/selfdoc/selfdoc-viewer), DIR being the folder of the tool's real path; empty when
// neither exists. authoring/stubs.hpp has the other targets.
std::string FindStub(const std::string& tool_path);

}  // namespace authoring
