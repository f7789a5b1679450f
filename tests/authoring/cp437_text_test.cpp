// tests/authoring/cp437_text_test.cpp - the tool's UTF-8 decoding: well-formed characters, the
// sequences it refuses byte by byte, and characters cut by the end of a piece.
#include "authoring/cp437_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "authoring/charset.hpp"

namespace {

struct Utf8Case {
  const char* what;
  std::string bytes;
  bool ok;
  uint32_t code_point;  // when ok
  size_t next;          // where the next character begins
};

const Utf8Case kUtf8Cases[] = {
    {"ASCII", "A!", true, 'A', 1},
    {"a NUL byte", std::string("\0x", 2), true, 0, 1},
    {"two bytes", "\xC3\xA9x", true, 0xE9, 2},
    {"three bytes", "\xE2\x82\xAC", true, 0x20AC, 3},
    {"four bytes", "\xF0\x9F\x98\x80", true, 0x1F600, 4},
    {"the last code point", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
    {"a noncharacter is a character", "\xEF\xBF\xBE", true, 0xFFFE, 3},
    {"a continuation byte alone", "\x80\x80", false, 0, 1},
    {"an overlong two-byte form", "\xC0\xAF", false, 0, 1},
    {"an overlong C1 form", "\xC1\xBF", false, 0, 1},
    {"an overlong three-byte form", "\xE0\x80\xAF", false, 0, 1},
    {"an overlong four-byte form", "\xF0\x80\x80\xAF", false, 0, 1},
    {"a surrogate", "\xED\xA0\x80", false, 0, 1},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false, 0, 1},
    {"a lead byte past F4", "\xF5\x80\x80\x80", false, 0, 1},
    {"FF", "\xFF", false, 0, 1},
    {"a character cut short by the end", "\xE2\x82", false, 0, 1},
    {"a character cut short by ASCII", "\xE2\x82\x41", false, 0, 1},
};

TEST(NextCodePoint, WellFormedOrOneByteOn) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.what);
    size_t pos = 0;
    uint32_t cp = 0xDEAD;
    EXPECT_EQ(authoring::NextCodePoint(c.bytes, &pos, &cp), c.ok);
    if (c.ok) {
      EXPECT_EQ(cp, c.code_point);
    }
    EXPECT_EQ(pos, c.next);
  }
}

TEST(NextCodePoint, FromTheMiddleOfAText) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC";
  size_t pos = 1;
  uint32_t cp = 0;
  ASSERT_TRUE(authoring::NextCodePoint(text, &pos, &cp));
  EXPECT_EQ(cp, 0xE9u);
  ASSERT_TRUE(authoring::NextCodePoint(text, &pos, &cp));
  EXPECT_EQ(cp, 0x20ACu);
  EXPECT_EQ(pos, text.size());
}

TEST(IsCutCharacter, OnlyAWellFormedStartReachingTheEnd) {
  const struct {
    std::string text;
    bool cut;
  } cases[] = {
      {"\xE2\x82", true},      {"\xE2", true},  {"\xF0\x9F\x98", true},
      {"\xE2\x82\xAC", false},                                        // whole
      {"\xE2\x41", false},     {"\x80", false}, {"\xE0\x80", false},  // can never be one
      {"\xED\xA0", false},     {"\xC1", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(authoring::IsCutCharacter(c.text, 0), c.cut);
  }
  EXPECT_TRUE(authoring::IsCutCharacter("ab\xC3", 2));
}

// The input is decoded piece by piece: a character cut by the end of one piece is finished by
// the next; a sequence that can never be one gives each of its bytes as invalid input, wherever
// the pieces end.
struct PiecesCase {
  const char* what;
  std::string first;
  std::string second;
  std::u32string decoded;
};

constexpr char32_t kBad = authoring::kInvalidInput;

const PiecesCase kPiecesCases[] = {
    {"a character across two pieces", "x\xE2\x82", "\xAC", U"x\u20AC"},
    {"a four-byte character across two pieces", "\xF0", "\x9F\x98\x80y", U"\U0001F600y"},
    {"an overlong form across two pieces",
     "\xE0\x80",
     "\xAF",
     {kBad + 0xE0, kBad + 0x80, kBad + 0xAF}},
    {"a surrogate across two pieces", "\xED", "\xA0\x80", {kBad + 0xED, kBad + 0xA0, kBad + 0x80}},
    {"a C0 lead at the end of a piece", "\xC0", "\x80", {kBad + 0xC0, kBad + 0x80}},
    {"a lead byte then ASCII", "\xE2", "A", {kBad + 0xE2, U'A'}},
    {"a character cut by the end of the text", "a\xE2\x82", "", {U'a', kBad + 0xE2, kBad + 0x82}},
};

TEST(InputDecoder, CharactersAcrossPieces) {
  for (const PiecesCase& c : kPiecesCases) {
    SCOPED_TRACE(c.what);
    authoring::InputDecoder decoder("");
    std::u32string out;
    decoder.Decode(c.first.data(), c.first.size(), false, &out);
    decoder.Decode(c.second.data(), c.second.size(), true, &out);
    EXPECT_EQ(out, c.decoded);
  }
}

}  // namespace
