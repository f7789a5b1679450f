// tests/kit/strings_test.cpp - padding, case, capitals and number conversion.
#include "kit/strings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the text helpers against tables of inputs with their exact results. This helper turns the
// returned view into a std::string by its length, so bytes above 127 and empty results compare as
// they are. The conversions are tried at the ends of the 32-bit range and on malformed text.
std::string S(platform::TextView v) {
  return std::string(reinterpret_cast<const char*>(v.chars), v.length);
}

struct PadCase {
  const char* text;
  int width;
  const char* left;
  const char* center;
};

// Centring halves the difference and rounds the left share down: "abc" in 6 leaves 3, one before
// and two after, and "abcdefghi" in 4 loses two on the left and three on the right.
constexpr PadCase kPadCases[] = {
    {"abc", 6, "abc...", ".abc.."},  // the odd fill goes to the right
    {"abcd", 6, "abcd..", ".abcd."},  {"", 3, "...", "..."},
    {"abcdefgh", 4, "abcd", "cdef"},   // both ends lose alike
    {"abcdefghi", 4, "abcd", "cdef"},  // the odd character more from the right
    {"abc", 3, "abc", "abc"},         {"abc", 0, "", ""},
};

TEST(Strings, PadLeftAndPadCenter) {
  for (const PadCase& c : kPadCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(S(platform::PadLeft(c.text, c.width, '.')), c.left);
    EXPECT_EQ(S(platform::PadCenter(c.text, c.width, '.')), c.center);
  }
}

TEST(Strings, PadCenterOfTitlesOnTheContentsBar) {
  // 20 characters in 78: 29 spaces before, 29 after; 21 characters: 28 before, 29 after.
  std::string twenty(20, 'T');
  std::string padded = S(platform::PadCenter(twenty.c_str(), 78, ' '));
  EXPECT_EQ(padded.find('T'), 29u);
  std::string twenty_one(21, 'T');
  padded = S(platform::PadCenter(twenty_one.c_str(), 78, ' '));
  EXPECT_EQ(padded.find('T'), 28u);
  EXPECT_EQ(padded.size(), 78u);
}

TEST(Strings, UpperChangesOnlyAToZ) {
  // The characters { ` @ [ are the direct neighbours of the two letter ranges, so a bound that is
  // off by one shows here.
  EXPECT_EQ(S(platform::Upper("abz AZ 09 {`@[")), "ABZ AZ 09 {`@[");
  EXPECT_EQ(S(platform::Upper("\x82\x87\xE1")), "\x82\x87\xE1");
}

TEST(Strings, FirstCapital) {
  struct Case {
    const char* text;
    int pos;
    uint8_t ch;
  };
  // Positions count from 1, which leaves 0 free to mean that there is no capital; the byte 0x80
  // does not count as one.
  const Case cases[] = {
      {"the End", 5, 'E'}, {"beta", 0, 0}, {"Alpha", 1, 'A'}, {"", 0, 0}, {"12 \x80x Zed", 7, 'Z'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::FirstCapitalPos(c.text), c.pos);
    EXPECT_EQ(platform::FirstCapital(c.text), c.ch);
  }
}

TEST(Strings, IntToText) {
  EXPECT_EQ(S(platform::IntToText(0)), "0");
  EXPECT_EQ(S(platform::IntToText(790)), "790");
  EXPECT_EQ(S(platform::IntToText(-25536)), "-25536");
  EXPECT_EQ(S(platform::IntToText(INT32_MIN)), "-2147483648");
}

struct ToIntCase {
  const char* text;
  int error;
  int32_t value;
};

// The error is the 1-based position where the conversion failed, one past the end when the text
// stops too early, or 0 on success. On overflow it is the digit that went too far. The smallest
// 32-bit number is refused as well, although IntToText can write it.
constexpr ToIntCase kToIntCases[] = {
    {"12", 0, 12},         {" 12", 0, 12},
    {"12 ", 3, 0},         {"$1F", 0, 31},
    {"$1f", 0, 31},        {"-5", 0, -5},
    {"+7", 0, 7},          {"", 1, 0},
    {"x", 1, 0},           {"2147483647", 0, 2147483647},
    {"2147483648", 10, 0}, {"-2147483648", 11, 0},
    {"40000", 0, 40000},   {"-", 2, 0},
    {"$", 2, 0},           {"1x", 2, 0},
    {"$80000000", 9, 0},   {"   ", 4, 0},
};

TEST(Strings, TextToInt) {
  for (const ToIntCase& c : kToIntCases) {
    SCOPED_TRACE(c.text);
    // No case expects -1, so a success that stored nothing would be noticed.
    int32_t value = -1;
    EXPECT_EQ(platform::TextToInt(c.text, &value), c.error);
    if (c.error == 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
