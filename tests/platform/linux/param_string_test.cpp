// tests/platform/linux/param_string_test.cpp - the plain parameterised strings give what the
// terminfo interpreter gives, their lengths without writing them, and everything else is left to
// the interpreter.
#include "platform/linux/param_string.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/linux/terminfo.hpp"

namespace {

using platform::terminal::ParamString;

// Plain capability strings are compiled into a ParamString, expanded with two numbers and held
// against the text TerminfoExpand gives for the same input. Expanded is the shared step: its
// buffer has one byte beyond kMaxLength for the closing null, and the count Expand returns must
// equal the text up to that null. Strings outside the plain form must fail to compile, which is
// how a caller learns to use the interpreter.
std::string Expanded(const ParamString& p, int a, int b) {
  char out[ParamString::kMaxLength + 1];
  const size_t n = p.Expand(a, b, out);
  EXPECT_EQ(std::string(out).size(), n);
  return std::string(out, n);
}

struct PlainCase {
  const char* name;
  const char* capability;
  // Given as %p1 and %p2. %i adds one to both, so 24 and 79 come out as 25;80; a parameter the
  // string does not name has no effect.
  int a, b;
  const char* expanded;
};
constexpr PlainCase kPlainCases[] = {
    {"xterm cursor address", "\x1b[%i%p1%d;%p2%dH", 0, 0, "\x1b[1;1H"},
    {"its last cell", "\x1b[%i%p1%d;%p2%dH", 24, 79, "\x1b[25;80H"},
    {"scroll region", "\x1b[%i%p1%d;%p2%dr", 0, 23, "\x1b[1;24r"},
    {"cursor right", "\x1b[%p1%dC", 12, 0, "\x1b[12C"},
    {"scroll by", "\x1b[%p1%dS", 24, 0, "\x1b[24S"},
    {"parameters in the other order", "\x1b[%p2%d;%p1%dH", 3, 1000, "\x1b[1000;3H"},
    {"a literal per cent", "%%%p1%d%%", 5, 0, "%5%"},
    {"no parameter at all", "\x1b[H", 7, 8, "\x1b[H"},
    {"a negative number", "\x1b[%p1%dC", -42, 0, "\x1b[-42C"},
};

TEST(ParamString, PlainStringsAreExpandedAsTheInterpreterDoes) {
  for (const PlainCase& c : kPlainCases) {
    SCOPED_TRACE(c.name);
    ParamString p;
    // Fatal on failure, since the expansions below need a compiled string.
    ASSERT_TRUE(p.Compile(c.capability));
    EXPECT_EQ(Expanded(p, c.a, c.b), c.expanded);
    EXPECT_EQ(p.Length(c.a, c.b), std::string(c.expanded).size());
    EXPECT_EQ(Expanded(p, c.a, c.b), platform::terminal::TerminfoExpand(c.capability, c.a, c.b));
  }
}

// Every cell of the screen, and the numbers on both sides of a change in their digits.
TEST(ParamString, CursorAddressesOfTheWholeScreenMatchTheInterpreter) {
  const char* kAddresses[] = {"\x1b[%i%p1%d;%p2%dH", "\x1b[%p1%d;%p2%dH", "\x1b&a%p1%dy%p2%dC"};
  for (const char* capability : kAddresses) {
    ParamString p;
    ASSERT_TRUE(p.Compile(capability));
    // With %i, -1 prints as 0 and 9 as 10; without it, -1 keeps its sign and 99 to 100 gains a
    // digit.
    for (int row = -1; row <= 101; ++row)
      for (int column = -1; column <= 101; ++column) {
        const std::string want = platform::terminal::TerminfoExpand(capability, row, column);
        ASSERT_EQ(Expanded(p, row, column), want) << row << "," << column;
        ASSERT_EQ(p.Length(row, column), want.size()) << row << "," << column;
      }
  }
}

struct RefusedCase {
  const char* name;
  const char* capability;
};
// Order matters for %i: in the string that has it after %p1%d, 3 and 4 would print as 3;5, not
// 4;5.
constexpr RefusedCase kRefusedCases[] = {
    {"arithmetic and conditions (xterm's colours)",
     "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
    {"a character code (vt52's address)", "\x1bY%p1%' '%+%c%p2%' '%+%c"},
    {"a padded width", "\x1b[%p1%3d"},
    {"a variable kept between calls", "%p1%PA%gA%d"},
    {"%i after a parameter was taken", "\x1b[%p1%d%i;%p2%dH"},
    {"%i twice", "%i%i%p1%d"},
    {"a third parameter", "%p3%d"},
    {"padding", "\x1b[%p1%dS$<5>"},
    {"a lone per cent at the end", "\x1b[%"},
    {"empty", ""},
};

TEST(ParamString, EverythingElseIsLeftToTheInterpreter) {
  for (const RefusedCase& c : kRefusedCases) {
    SCOPED_TRACE(c.name);
    ParamString p;
    EXPECT_FALSE(p.Compile(c.capability));
    EXPECT_FALSE(p.compiled());
  }
  // A null string must be refused too, like the empty one above.
  ParamString p;
  EXPECT_FALSE(p.Compile(nullptr));
}

}  // namespace
