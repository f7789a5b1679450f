// startup/arguments.hpp - the few options a document understands on its command line.
#pragma once

#include "kit/text.hpp"

namespace startup {

struct StartOptions {
  bool Text = false;     // --text: the text to standard output, even on a terminal
  bool Help = false;     // --help
  bool Version = false;  // --version
  int Section = 0;       // --section N; 0 when not given
};

// The exit code for a command line that is not understood.
constexpr int kUsageExit = 2;

// Reads arguments 1 to argc - 1. False, with a one-line message (no program name) in *error,
// for anything but --text, --help, --version and --section N (also --section=N), N from 1 on.
bool ParseArguments(int argc, const char* const* argv, StartOptions* options,
                    platform::String* error);

}  // namespace startup
