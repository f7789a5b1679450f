// tests/kit/program_name_test.cpp - the name the program was run by, and that name in the
// screen's characters.
#include <gtest/gtest.h>

#include <string>

#include "kit/program_name.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"

namespace {

struct ScreenNameCase {
  const char* argument0;
  const char* shown;  // code page 437 bytes
};

constexpr ScreenNameCase kUtf8Cases[] = {
    {"./manual", "manual"},
    {"/opt/docs/R\xC3\xA9sum\xC3\xA9", "R\x82sum\x82"},  // é is byte 130
    {"na\xC3\xAFve-\xC2\xBD", "na\x8Bve-\xAB"},          // ï 139, ½ 171
    {"\xE2\x94\x80"
     "box",
     "\xC4"
     "box"},                             // ─ is byte 196
    {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},  // no Japanese in the code page
    {"\xF0\x9F\x98\x80x", "?x"},         // nor emoji
    {"bad\xC3(", "bad?("},               // a lead byte without its rest
    {"\xC0\xAFslash", "??slash"},        // an overlong form is no UTF-8
    {"\xED\xA0\x80z", "???z"},           // nor a surrogate
    {"tab\tname", "tab?name"},           // a control code is no glyph
};

TEST(ScreenProgramName, Utf8NamesBecomeCodePage437OrQuestionMarks) {
  for (const ScreenNameCase& c : kUtf8Cases) {
    SCOPED_TRACE(c.argument0);
    headless::Reset();
    platform::SetProgramName(c.argument0);
    EXPECT_EQ(std::string(platform::ScreenProgramName()), c.shown);
  }
}

TEST(ScreenProgramName, ACodePage437SystemShowsTheNameAsItStands) {
  headless::Reset();
  headless::SetOutputEncoding(platform::TextEncoding::kCp437);
  platform::SetProgramName("C:\\DOCS\\R\x82SUM\x82.EXE");
  EXPECT_EQ(std::string(platform::ScreenProgramName()), "R\x82SUM\x82.EXE");
  headless::Reset();
}

}  // namespace
