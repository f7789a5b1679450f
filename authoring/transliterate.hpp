// authoring/transliterate.hpp - ICU's transliterations to Latin, built from their rules
// without ICU's registry of transliterators.
//
// ICU builds its whole registry (some 700 names) the first time any transliterator is asked
// for by name, and Han-Latin's 40,000 rules on top: a build that meets one hyphen or one Han
// character would spend more on that than on the rest of the text. The rules are read from
// ICU's own data instead, and each transliterator is built from them once a run.
#pragma once

#include <unicode/unistr.h>

namespace authoring {

// Transliterates text in place by the ICU transliterator id ("Russian-Latin/BGN",
// "Latin-ASCII"). Its rules are taken from ICU's data; one that chains transliterators this
// reading does not know is built by ICU's registry after all. Throws Error when ICU has no
// transliterator of that name.
void Transliterate(const char* id, icu::UnicodeString* text);

// Han characters as pinyin by ICU's Han-Latin readings, with their tone marks, a blank between
// syllables; a character without a reading stays as it is. The readings are looked up in
// Han-Latin's rules, which are never built (a reading that depends on the next character is
// not taken: 重庆 reads zhòng qìng, not chóng qìng).
icu::UnicodeString HanToPinyin(const icu::UnicodeString& han);

}  // namespace authoring
