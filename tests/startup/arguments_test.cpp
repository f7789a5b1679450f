// tests/startup/arguments_test.cpp - the options a document takes, and everything it refuses.
#include "startup/arguments.hpp"
#include "kit/program_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"

namespace {

// Checks how the start-up arguments are parsed and how the program's name is found. A table pairs
// argument lists with the options they should give or the exact refusal text; one loop parses each
// row and compares either the options or the message, depending on the parser's answer. A second
// test sets argument 0 in several forms and reads back the name, which the refusal texts also
// quote.
struct ArgumentCase {
  std::vector<const char*> args;  // after argument 0
  bool understood;
  bool text, help, version;
  int section;
  const char* error;
};

// In a refused row the three flags and the section are fillers, because the test compares just the
// message there. So "--text" followed by "--texts" has text false without claiming anything about
// the options left behind.
const ArgumentCase kCases[] = {
    {{}, true, false, false, false, 0, ""},
    {{"--text"}, true, true, false, false, 0, ""},
    {{"--help"}, true, false, true, false, 0, ""},
    {{"-h"}, true, false, true, false, 0, ""},
    {{"--text", "-h"}, true, true, true, false, 0, ""},
    {{"--version"}, true, false, false, true, 0, ""},
    {{"--section", "3"}, true, false, false, false, 3, ""},
    {{"--text", "--section=12"}, true, true, false, false, 12, ""},
    {{"--section"}, false, false, false, false, 0, "--section needs a section number"},
    {{"--section", "0"},
     false,
     false,
     false,
     false,
     0,
     "--section '0': not a section number (1, 2, ...)"},
    {{"--section", "x"},
     false,
     false,
     false,
     false,
     0,
     "--section 'x': not a section number (1, 2, ...)"},
    {{"--section=-1"},
     false,
     false,
     false,
     false,
     0,
     "--section '-1': not a section number (1, 2, ...)"},
    {{"--section", "99999"},
     false,
     false,
     false,
     false,
     0,
     "--section '99999': not a section number (1, 2, ...)"},
    {{"-H"},
     false,
     false,
     false,
     false,
     0,
     "unknown argument '-H' (manual --help lists the options)"},
    {{"notes.txt"},
     false,
     false,
     false,
     false,
     0,
     "unknown argument 'notes.txt' (manual --help lists the options)"},
    {{"--text", "--texts"},
     false,
     false,
     false,
     false,
     0,
     "unknown argument '--texts' (manual --help lists the options)"},
};

TEST(ParseArguments, OptionsAndRefusals) {
  headless::Reset();
  // The refusal texts expect "manual", the last part of this path, so the two must change
  // together.
  platform::SetProgramName("/usr/share/doc/manual");
  for (const ArgumentCase& c : kCases) {
    std::vector<const char*> argv = {"/usr/share/doc/manual"};
    // No null pointer closes this vector, unlike the argv of main, so the parser has to stop at
    // argc. With "--section" alone argc is 2 and there is no argv[2] to look at.
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string trace;
    for (const char* a : c.args)
      trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    startup::StartOptions options;
    platform::String error;
    const bool understood =
        startup::ParseArguments(static_cast<int>(argv.size()), argv.data(), &options, &error);
    EXPECT_EQ(understood, c.understood);
    if (understood) {
      EXPECT_EQ(options.Text, c.text);
      EXPECT_EQ(options.Help, c.help);
      EXPECT_EQ(options.Version, c.version);
      EXPECT_EQ(options.Section, c.section);
    } else {
      // The message carries its own length, so exactly that many bytes are compared.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(error.chars), error.length), c.error);
    }
  }
}

// The program path is the fallback when argument 0 is null, empty or has nothing after its last
// slash: "dir/" gives "guide-file".
TEST(ProgramName, IsTheFileNameOfArgumentZeroOrElseOfTheProgramsPath) {
  headless::Reset();
  headless::SetProgramPath("/opt/docs/guide-file");
  const std::pair<const char*, const char*> cases[] = {
      {"./manual", "manual"}, {"manual", "manual"},    {"/a/b/notes.bin", "notes.bin"},
      {"", "guide-file"},     {nullptr, "guide-file"}, {"dir/", "guide-file"},
  };
  for (const auto& [argument0, name] : cases) {
    SCOPED_TRACE(argument0 != nullptr ? argument0 : "(none)");
    platform::SetProgramName(argument0);
    EXPECT_STREQ(platform::ProgramName(), name);
  }
}

}  // namespace
