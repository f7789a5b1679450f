// tests/authoring/transliterate_test.cpp - the transliterators rebuilt from ICU's rules give
// what ICU's own give.
#include "authoring/transliterate.hpp"

#include <gtest/gtest.h>
#include <unicode/translit.h>

#include <memory>
#include <string>

namespace {

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// ICU's transliterator by name, built by its registry: what the rebuilt one must match.
std::string ByIcu(const char* id, const char* utf8) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
      icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
  EXPECT_TRUE(U_SUCCESS(status)) << id;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  if (t) t->transliterate(text);
  return Utf8(text);
}

std::string Rebuilt(const char* id, const char* utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  authoring::Transliterate(id, &text);
  return Utf8(text);
}

TEST(Transliterate, RebuiltFromTheRulesAsIcuBuildsThem) {
  struct Case {
    const char* id;
    const char* text;
  };
  const Case cases[] = {
      // Punctuation, spaces (U+2002 and its like are rules of their own), letters of their own.
      {"Latin-ASCII",
       "\u2010 \u2018q\u2019 \u201Cw\u201D \u00A9 \u0141\u00F8\u0111 \u2192 \u2013\u2014 \u2026 "
       "a\u2002b\u2003c \u01C7 \uFF08x\uFF09"},
      {"Russian-Latin/BGN",
       "\u0416\u0443\u043A \u0449\u0443\u043A\u0430 \u0427\u0435\u0445\u043E\u0432 "
       "\u0435\u043B\u044C \u043E\u0431\u044A\u0451\u043C \u0422\u0421 "
       "\u041E\u041F\u0418\u0421\u0410\u041D\u0418\u0415 \u044D\u0442\u043E"},
      {"Ukrainian-Latin/BGN",
       "\u041A\u0438\u0457\u0432 \u0491\u0430\u043D\u043E\u043A "
       "\u0454\u0434\u043D\u0456\u0441\u0442\u044C"},
      {"Cyrillic-Latin", "\u0452\u0430\u043A \u045A\u0438\u0432\u0430 \u045B\u0435\u0440"},
      {"Greek-Latin/UNGEGN",
       "\u03C8\u03C5\u03C7\u03AE \u03C4\u03B9\u03C2 \u0391\u03C5\u03C4\u03AE "
       "\u03B5\u03BD\u03C4\u03BF\u03BB\u03AD\u03C2 \u03B3\u03BA\u03C1\u03AF\u03B6\u03BF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Rebuilt(c.id, c.text), ByIcu(c.id, c.text));
  }
}

TEST(Transliterate, HanReadingsAreHanLatins) {
  // Characters whose reading does not hang on their neighbours: ICU's Han-Latin, which sets
  // its syllables apart by a blank. U+8FA8 is written in its rules only inside a range.
  const char* han = "\u4E2D\u6587\u4F7F\u7528\u624B\u518C\u7EFF\u5973\u6797\u535A\u4EC1\u8FA8";
  EXPECT_EQ(Utf8(authoring::HanToPinyin(icu::UnicodeString::fromUTF8(han))),
            ByIcu("Han-Latin", han));
  EXPECT_EQ(Utf8(authoring::HanToPinyin(icu::UnicodeString::fromUTF8("\u4E2D"))), "zh\u014Dng");
}

}  // namespace
