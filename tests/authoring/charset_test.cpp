// tests/authoring/charset_test.cpp - what the text input makes of characters code page 437
// lacks, of other encodings, form feeds and overstruck text, and where it stops reading.
#include "authoring/charset.hpp"

#include <gtest/gtest.h>

#include "authoring/error.hpp"
#include "authoring/text_input.hpp"

namespace {

using authoring::TextOptions;

std::string OneLine(const std::string& bytes, TextOptions options = {}) {
  std::vector<authoring::SourceLine> lines = authoring::ReadText(bytes, "t.txt", options);
  return lines.empty() ? "<none>" : lines[0].text;
}

struct FormCase {
  const char* name;
  const char* input;   // UTF-8
  const char* stored;  // code page 437
};

const FormCase kForms[] = {
    {"typographic quotes",
     "\xE2\x80\x98"
     "a\xE2\x80\x99 \xE2\x80\x9C"
     "b\xE2\x80\x9D",
     "'a' \"b\""},
    {"dashes and the ellipsis",
     "a\xE2\x80\x90"
     "b\xE2\x80\x93"
     "c\xE2\x80\x94"
     "d\xE2\x80\xA6",
     "a-b-c-d..."},
    {"copyright, registered, trade mark", "\xC2\xA9\xC2\xAE\xE2\x84\xA2", "(C)(R)TM"},
    {"accented capitals code page 437 lacks: the bare letter",
     "\xC3\x81\xC3\x88\xC5\xA0\xC5\xBD\xC4\xB0", "AESZI"},
    {"small letters with accents it lacks", "\xC4\x9F\xC5\x99\xC5\xBC", "grz"},
    {"letters of their own made ASCII", "\xC3\xB0\xC3\xB8\xC5\x82", "dol"},
    {"an accent code page 437 has is kept (u with diaeresis and macron)", "\xC7\x96", "\x81"},
    {"a decomposed e acute is the code page 437 letter", "e\xCC\x81", "\x82"},
    {"Cyrillic transliterated", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "Privet"},
    {"Chinese transliterated", "\xE4\xB8\xAD", "zhong"},
    {"omega is the stored line end, so it becomes O", "\xCE\xA9", "O"},
    {"a control character",
     "a\x07"
     "b",
     "a?b"},
    {"a zero-width space goes",
     "a\xE2\x80\x8B"
     "b",
     "ab"},
    {"a form feed goes",
     "\x0C"
     "a",
     "a"},
    {"overstruck bold and underlined text", "N\bNA\bA _\bx", "NA x"},
};

TEST(CharacterForms, ClosestCodePage437Form) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OneLine(c.input), c.stored);
  }
}

TEST(CharacterForms, AFormFeedOnItsOwnLineIsAnEmptyLine) {
  std::vector<authoring::SourceLine> lines = authoring::ReadText("a\n\x0C\nb\n", "t.txt", {});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].text, "");
}

TEST(CharacterForms, EachReplacementIsReportedWithItsPlace) {
  authoring::TextResult r = authoring::ReadSectionText(
      "ok\nit\xE2\x80\x99s \xE2\x80\x94 e\xCC\x81\n\xCE\xA9", "t.txt", {});
  ASSERT_EQ(r.replaced, 3u);  // the composed e acute is no replacement
  ASSERT_EQ(r.replacements.size(), 3u);
  EXPECT_EQ(r.replacements[0].line, 2);
  EXPECT_EQ(r.replacements[0].column, 3);
  EXPECT_EQ(r.replacements[0].code_point, 0x2019u);
  EXPECT_EQ(r.replacements[0].form, "'");
  EXPECT_EQ(r.replacements[1].column, 6);
  EXPECT_EQ(r.replacements[2].line, 3);
  EXPECT_EQ(r.replacements[2].column, 1);
  EXPECT_EQ(r.replacements[2].form, "O");
  EXPECT_EQ(authoring::UnicodeName(0x2014), "EM DASH");
  EXPECT_EQ(authoring::UnicodeName(0x1B), "<control-001B>");
}

TEST(CharacterForms, OnlyTheFirst50AreListedButAllCounted) {
  std::string text;
  for (int i = 0; i < 70; ++i)
    text += "\xE2\x80\x9C\n";
  authoring::TextResult r = authoring::ReadSectionText(text, "t.txt", {});
  EXPECT_EQ(r.replaced, 70u);
  EXPECT_EQ(r.replacements.size(), authoring::kListedReplacements);
}

TEST(Encodings, OtherEncodingsThroughIconv) {
  TextOptions latin1;
  latin1.encoding = "latin1";
  EXPECT_EQ(OneLine("caf\xE9 \xA9", latin1), "caf\x82 (C)");
  TextOptions cp1252;
  cp1252.encoding = "windows-1252";
  EXPECT_EQ(OneLine("\x93quoted\x94 \x85", cp1252), "\"quoted\" ...");
  TextOptions cp850;
  cp850.encoding = "cp850";
  EXPECT_EQ(OneLine("\x82\x9B", cp850), "\x82o");  // é, ø
}

TEST(Encodings, RefusalsNameTheWayOut) {
  TextOptions unknown;
  unknown.encoding = "no-such-encoding";
  EXPECT_THROW(authoring::ReadText("x", "t.txt", unknown), authoring::Error);
  TextOptions wide;
  wide.encoding = "UTF-16LE";
  try {
    authoring::ReadText("x", "t.txt", wide);
    ADD_FAILURE() << "UTF-16 accepted";
  } catch (const authoring::Error& e) {
    EXPECT_NE(std::string(e.what()).find("convert the text to UTF-8"), std::string::npos);
  }
  TextOptions refusing;
  refusing.refuse_not_utf8 = true;
  try {
    authoring::ReadText("caf\xE9", "t.txt", refusing);
    ADD_FAILURE() << "Latin-1 accepted as UTF-8";
  } catch (const authoring::Error& e) {
    std::string what = e.what();
    EXPECT_EQ(what.rfind("t.txt:1:4: not valid UTF-8", 0), 0u) << what;
    EXPECT_NE(what.find("--encoding NAME"), std::string::npos) << what;
    EXPECT_NE(what.find("--cp437 if its bytes are code page 437 already"), std::string::npos);
  }
}

TEST(Encodings, StrayBytesThatAreNotUtf8AreReadAsWindows1252) {
  authoring::TextResult r =
      authoring::ReadSectionText("ok\nKl\xE4mpf \x93x\x94 caf\xC3\xA9 \x81", "t.txt", {});
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1].text, "Kl\x84mpf \"x\" caf\x82 ?");
  EXPECT_EQ(r.not_utf8, 4u);
  EXPECT_EQ(r.not_utf8_line, 2);
  EXPECT_EQ(r.not_utf8_column, 3);
}

TEST(Encodings, ACharacterAcrossTheReadingPiecesIsWhole) {
  // The text is decoded in pieces of 64 KiB; an é whose two bytes fall into two of them.
  std::string text(65535, 'a');
  text += "\xC3\xA9";
  std::vector<authoring::SourceLine> lines = authoring::ReadText(text, "t.txt", {});
  EXPECT_EQ(lines.back().text.back(), '\x82');
}

TEST(ReadLimit, ReadingStopsAtTheFirstLineBeyondTheLimit) {
  TextOptions options;
  options.max_lines = 2;
  authoring::TextResult r =
      authoring::ReadSectionText("a\nb\n" + std::string(200, 'c'), "t.txt", options);
  EXPECT_TRUE(r.cut);
  EXPECT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.cut_line, 3);
  EXPECT_EQ(r.cut_column, 1);
  options.max_lines = 3;
  r = authoring::ReadSectionText("a\nb\nc", "t.txt", options);
  EXPECT_FALSE(r.cut);
  // A wrapped piece beyond the limit: its column is where the piece begins.
  options.max_lines = 1;
  r = authoring::ReadSectionText(std::string(100, 'x'), "t.txt", options);
  EXPECT_TRUE(r.cut);
  EXPECT_EQ(r.cut_column, 81);
}

}  // namespace
