// startup/arguments.cpp - the document's command line.
//
// A document is run by readers, not by authors, so it knows only four options (and -h, which
// every reader tries first, for --help), and refuses
// anything else rather than guess: a mistyped option must not open the document as if nothing
// had been asked.
#include "startup/arguments.hpp"

#include "kit/program_name.hpp"
#include "platform/platform.hpp"

namespace startup {

namespace {

// Section numbers go to 250; four digits are plenty to tell a wrong one.
constexpr int kMaxDigits = 4;

bool Same(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The rest of arg after prefix, or null when arg does not begin with it.
const char* After(const char* arg, const char* prefix) {
  while (*prefix != 0) {
    if (*arg != *prefix) return nullptr;
    ++arg;
    ++prefix;
  }
  return arg;
}

// A plain decimal number from 1 on; 0 for anything else.
int SectionNumber(const char* text) {
  int value = 0;
  int digits = 0;
  for (; *text != 0; ++text, ++digits) {
    if (*text < '0' || *text > '9' || digits == kMaxDigits) return 0;
    value = value * 10 + (*text - '0');
  }
  return value;
}

void Say(platform::String* error, platform::TextView a, const char* b = "", const char* c = "") {
  error->Assign(a);
  error->Append(platform::TextView(b));
  error->Append(platform::TextView(c));
}

bool TakeSection(const char* value, StartOptions* options, platform::String* error) {
  options->Section = SectionNumber(value);
  if (options->Section != 0) return true;
  Say(error, "--section '", value, "': not a section number (1, 2, ...)");
  return false;
}

}  // namespace

bool ParseArguments(int argc, const char* const* argv, StartOptions* options,
                    platform::String* error) {
  *options = StartOptions();
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (Same(arg, "--text")) {
      options->Text = true;
    } else if (Same(arg, "--help") || Same(arg, "-h")) {
      options->Help = true;
    } else if (Same(arg, "--version")) {
      options->Version = true;
    } else if (Same(arg, "--section")) {
      if (i + 1 >= argc) {
        Say(error, "--section needs a section number");
        return false;
      }
      if (!TakeSection(argv[++i], options, error)) return false;
    } else if (const char* value = After(arg, "--section=")) {
      if (!TakeSection(value, options, error)) return false;
    } else {
      Say(error, "unknown argument '", arg, "' (");
      error->Append(platform::TextView(platform::ProgramName()));
      error->Append(" --help lists the options)");
      return false;
    }
  }
  return true;
}

}  // namespace startup
