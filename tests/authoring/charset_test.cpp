// tests/authoring/charset_test.cpp - what the text input makes of characters code page 437
// lacks, of other encodings, form feeds and overstruck text, and where it stops reading.
#include "authoring/charset.hpp"

#include <gtest/gtest.h>

#include "authoring/error.hpp"
#include "authoring/text_input.hpp"
#include "authoring/transliterate.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring::TextOptions;

std::string OneLine(const std::string& bytes, TextOptions options = {}) {
  std::vector<authoring::SourceLine> lines = authoring::ReadText(bytes, "t.txt", options);
  return lines.empty() ? "<none>" : lines[0].text;
}

std::string TextOf(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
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

// Words of other scripts are written in Latin letters as whole words, by schemes that keep
// letters apart; a word whose letters code page 437 all has stays as it is.
TEST(CharacterForms, WordsOfOtherScriptsReadInLatin) {
  const FormCase cases[] = {
      // Cyrillic by BGN/PCGN: zh, ch, sh, shch, kh, ts apart; the soft and hard signs as ' and ".
      {"zh and z, ch and ts, shch, sh and s apart",
       "\xD0\x96\xD1\x83\xD0\xBA \xD1\x89\xD1\x83\xD0\xBA\xD0\xB0 "
       "\xD0\xA7\xD0\xB5\xD1\x85\xD0\xBE\xD0\xB2 \xD0\xB7\xD1\x83\xD0\xB1 "
       "\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0 \xD1\x88\xD0\xB0\xD1\x80 "
       "\xD1\x81\xD0\xB0\xD0\xB4",
       "Zhuk shchuka Chekhov zub tsena shar sad"},  // Жук щука Чехов зуб цена шар сад
      {"the signs, yo and ye after a vowel",
       "\xD0\xBE\xD0\xB1\xD1\x8A\xD1\x91\xD0\xBC "
       "\xD0\xBF\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB7\xD0\xB0",
       "ob\"y\x89m pol'za"},  // объём польза
      {"a word in capitals stays in capitals",
       "\xD0\x9E\xD0\x9F\xD0\x98\xD0\xA1\xD0\x90\xD0\x9D\xD0\x98\xD0\x95",
       "OPISANIYE"},  // ОПИСАНИЕ
      {"Ukrainian by its own table", "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2", "Kyyiv"},  // Київ
      {"Serbian by its own table", "\xD0\x9D\xD0\xB8\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xB8\xD1\x9B",
       "Nikolic"},  // Николић
      // Greek wholly in Latin letters, the final sigma as s.
      {"a Greek sentence",
       "\xCF\x88\xCF\x85\xCF\x87\xCE\xAE \xCF\x84\xCE\xB9\xCF\x82 "
       "\xCE\xB5\xCE\xBD\xCF\x84\xCE\xBF\xCE\xBB\xCE\xAD\xCF\x82",
       "psychi tis entoles"},  // ψυχή τις εντολές
      {"Greek letters code page 437 has, in a word with others, go too",
       "\xCF\x80\xCE\xB1\xCF\x81\xCE\xAC\xCE\xB4\xCE\xB5\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1",
       "paradeigma"},  // παράδειγμα: π α δ ε are code page 437's, the word is not
      {"a lone sign stays", "\xCF\x80 = 3.14, 2\xCF\x80r", "\xE3 = 3.14, 2\xE3r"},
      // Han as pinyin without tones, a blank between syllables and around Latin and digits.
      {"Han syllables apart", "\xE4\xB8\xAD\xE6\x96\x87", "zhong wen"},  // 中文
      {"Han next to Latin and digits",
       "\xE7\x94\xA8Linux\xE7\xB3\xBB\xE7\xBB\x9F\xE7\xAC\xAC"
       "3\xE7\xAB\xA0",
       "yong Linux xi tong di 3 zhang"},  // 用Linux系统第3章
      {"Han punctuation",
       "\xE4\xB8\xAD\xEF\xBC\x8C\xE6\x96\x87\xEF\xBC\x88\xE4\xB8\xAD\xEF\xBC\x89",
       "zhong, wen (zhong)"},                              // 中，文（中）
      {"u with diaeresis kept", "\xE7\xBB\xBF", "l\x81"},  // 绿
      // Latin words keep the letters code page 437 has.
      {"German, French, Spanish, Czech",
       "Gr\xC3\xB6\xC3\x9F"
       "e caf\xC3\xA9 a\xC3\xB1o Dvo\xC5\x99\xC3\xA1k",
       "Gr\x94\xE1"
       "e caf\x82 a\xA4o Dvor\xA0k"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OneLine(c.input), c.stored);
  }
}

// A word of another script as long as a file is read in pieces, each written whole.
TEST(CharacterForms, AWordAsLongAsTheFileIsReadInPieces) {
  std::string word;
  for (int i = 0; i < 20000; ++i)
    word += "\xD0\xB6";  // zh
  std::vector<authoring::SourceLine> lines = authoring::ReadText(word + "\n", "t.txt", {});
  ASSERT_EQ(lines.size(), 500u);  // 40,000 letters wrapped at 80 columns
  std::string zh;
  for (int i = 0; i < 40; ++i)
    zh += "zh";
  EXPECT_EQ(lines[0].text, zh);
  EXPECT_EQ(lines[499].text, zh);
}

// The typographic characters and letters the tool writes without building Latin-ASCII are
// written as Latin-ASCII writes them.
TEST(CharacterForms, TypographicFormsAreLatinAsciis) {
  for (uint32_t cp :
       {0x2010u, 0x2011u, 0x2012u, 0x2013u, 0x2014u, 0x2015u, 0x2018u, 0x2019u, 0x201Au, 0x201Bu,
        0x201Cu, 0x201Du, 0x201Eu, 0x201Fu, 0x2026u, 0x00A9u, 0x00AEu, 0x2032u, 0x2033u, 0x2039u,
        0x203Au, 0x2044u, 0x3001u, 0x3002u, 0x00D0u, 0x00D8u, 0x00DEu, 0x00F0u, 0x00F8u, 0x00FEu,
        0x0110u, 0x0111u, 0x0126u, 0x0127u, 0x0131u, 0x0141u, 0x0142u, 0x014Au, 0x014Bu, 0x0152u,
        0x0153u, 0x0166u, 0x0167u, 0xFF01u, 0xFF08u, 0xFF0Cu, 0xFF1Au, 0xFF5Eu}) {
    SCOPED_TRACE(cp);
    icu::UnicodeString one;
    one.append(static_cast<UChar32>(cp));
    authoring::Transliterate("Latin-ASCII", &one);
    std::string ascii;
    one.toUTF8String(ascii);
    EXPECT_EQ(OneLine(authoring::Utf8Of(cp)), ascii);
  }
}

// Manual pages as a Russian, a Greek and a Chinese system render them, read as they would be.
TEST(CharacterForms, ManualPagesOfOtherScripts) {
  struct PageCase {
    const char* file;
    std::vector<std::string> lines;  // code page 437
  };
  const PageCase pages[] = {
      {"ls.ru.1.txt",
       {"LS(1)                   Komandy pol'zovatelya                   LS(1)", "", "IMYA",
        "       ls - pokazat' soderzhimoye kataloga", "", "OBZOR",
        "       ls [PARAMETR]... [FAYL]...", "", "OPISANIYE",
        "       Vyvodit informatsiyu o faylakh (po umolchaniyu o tekushchem kataloge).",
        "       Sortiruyet po alfavitu, yesli ne zadan ni odin iz klyuchey -cftuvSUX.", "",
        "       -a, --all", "              ne skryvat' fayly, nachinayushchiyesya s ."}},
      {"ls.el.1.txt",
       {"LS(1)                       Entoles christi                       LS(1)", "", "ONOMA",
        "       ls - emfanisi ton periechomenon katalogou", "", "SYNOPSI",
        "       ls [EPILOGI]... [ARCHEIO]...", "", "PERIGRAFI",
        // "τα" is all code page 437 letters, so it stays.
        "       Emfanizei plirofories gia \xE7\xE0 archeia (ton trechonta katalogo apo",
        "       proepilogi). Taxinomei alfavitika tis katachoriseis."}},
      {"ls.zh.1.txt",
       {"LS(1)                          yong hu ming ling                          LS(1)", "",
        "ming cheng", "       ls - lie chu mu lu nei rong", "", "gai shu",
        "       ls [xuan xiang]... [wen jian]...", "", "miao shu",
        "       lie chu wen jian de xin xi (mo ren wei dang qian mu lu).",
        // Prose wider than 80 columns is wrapped at a blank.
        "       ru guo mei you zhi ding -cftuvSUX zhong de ren he yi ge, ze an zi mu shun",
        "xu pai xu."}},
  };
  for (const PageCase& page : pages) {
    SCOPED_TRACE(page.file);
    std::vector<authoring::SourceLine> lines = authoring::ReadText(
        TextOf(authoring_test::ReadBytes(std::string(SELFDOC_SOURCE_DIR) +
                                         "/tests/authoring/texts/" + page.file)),
        page.file, {});
    std::vector<std::string> texts;
    for (const authoring::SourceLine& l : lines)
      texts.push_back(l.text);
    EXPECT_EQ(texts, page.lines);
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
