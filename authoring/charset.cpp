// authoring/charset.cpp - decoding the input (UTF-8 or an iconv encoding) and finding the
// closest code page 437 form of a character with ICU's normalisation and transliterators.
//
// All of this happens while a document is built; the viewer only ever sees code page 437.
#include "authoring/charset.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <cerrno>
#include <cstdio>

#include "authoring/cp437_text.hpp"
#include "authoring/error.hpp"
#include "authoring/transliterate.hpp"
#include "format/cp437.hpp"
#include "format/format.hpp"

namespace authoring {

namespace {

// Characters whose closest form neither decomposition nor the transliterators give.
struct Form {
  uint32_t cp;
  const char* form;
};
constexpr Form kForms[] = {
    {0x2122, "TM"}, {0x20AC, "EUR"},  {0x2212, "-"}, {0x2043, "-"},  {0x2023, ">"},
    {0x25E6, "o"},  {0x2219, "\xF9"}, {0x200B, ""},  {0x200C, ""},   {0x200D, ""},
    {0x2060, ""},   {0xFEFF, ""},     {0x00AD, ""},  {0x2190, "<-"}, {0x2192, "->"},
};
// The commonest typographic characters and Latin letters of real texts, as Latin-ASCII writes
// them (and the full-width forms of ASCII below): a text with no other character code page 437
// lacks then builds no transliterator.
constexpr Form kTypographic[] = {
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2014, "-"},
    {0x2015, "-"},
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, ","},
    {0x201B, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, ",,"},
    {0x201F, "\""},
    {0x2026, "..."},
    {0x00A9, "(C)"},
    {0x00AE, "(R)"},
    {0x2032, "'"},
    {0x2033, "\""},
    {0x2039, "<"},
    {0x203A, ">"},
    {0x2044, "/"},
    {0x3001, ","},
    {0x3002, "."},
    // Latin letters of their own, in names.
    {0x00D0, "D"},
    {0x00D8, "O"},
    {0x00DE, "TH"},
    {0x00F0, "d"},
    {0x00F8, "o"},
    {0x00FE, "th"},
    {0x0110, "D"},
    {0x0111, "d"},
    {0x0126, "H"},
    {0x0127, "h"},
    {0x0131, "i"},
    {0x0141, "L"},
    {0x0142, "l"},
    {0x014A, "N"},
    {0x014B, "n"},
    {0x0152, "OE"},
    {0x0153, "oe"},
    {0x0166, "T"},
    {0x0167, "t"},
};

std::u32string ToU32(const icu::UnicodeString& text) {
  std::u32string out;
  for (int32_t i = 0; i < text.length();) {
    UChar32 c = text.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    i += U16_LENGTH(c);
  }
  return out;
}

icu::UnicodeString FromU32(const std::u32string& text) {
  icu::UnicodeString out;
  for (char32_t c : text)
    out.append(static_cast<UChar32>(c));
  return out;
}

}  // namespace

InputDecoder::InputDecoder(const std::string& encoding) {
  if (encoding.empty()) return;
  converter_ = iconv_open("UTF-8", encoding.c_str());
  if (converter_ == reinterpret_cast<iconv_t>(-1))
    throw Error("--encoding: '" + encoding +
                "' is not an encoding iconv knows (such as latin1, windows-1252, cp850; "
                "'iconv -l' lists them)");
  // Lines are found by their ASCII line ends, so those must come through unchanged.
  char probe[] = "A\t\n\r\f";
  char converted[32];
  char* in = probe;
  size_t in_left = sizeof probe - 1;
  char* out = converted;
  size_t out_left = sizeof converted;
  size_t done = iconv(converter_, &in, &in_left, &out, &out_left);
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  if (done == static_cast<size_t>(-1) || in_left != 0 ||
      std::string(converted, static_cast<size_t>(out - converted)) != "A\t\n\r\f") {
    iconv_close(converter_);
    converter_ = reinterpret_cast<iconv_t>(-1);
    throw Error("--encoding: '" + encoding +
                "' does not keep ASCII as it is (UTF-16 and the like); convert the text to "
                "UTF-8 first");
  }
}

InputDecoder::~InputDecoder() {
  if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_);
}

void InputDecoder::DecodeUtf8(const char* data, size_t size, bool last, std::u32string* out) {
  std::string text = std::move(utf8_carry_);
  utf8_carry_.clear();
  text.append(data, size);
  size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<uint8_t>(text[pos]) < 0x80) {
      out->push_back(static_cast<char32_t>(text[pos++]));
      continue;
    }
    if (!last && IsCutCharacter(text, pos)) {
      utf8_carry_ = text.substr(pos);
      return;
    }
    uint32_t cp = 0;
    size_t at = pos;
    out->push_back(NextCodePoint(text, &pos, &cp) ? cp
                                                  : kInvalidInput + static_cast<uint8_t>(text[at]));
  }
}

void InputDecoder::Decode(const char* data, size_t size, bool last, std::u32string* out) {
  if (converter_ == reinterpret_cast<iconv_t>(-1)) {
    DecodeUtf8(data, size, last, out);
    return;
  }
  std::string input = std::move(carry_);
  carry_.clear();
  input.append(data, size);
  char* in = input.data();
  size_t in_left = input.size();
  char buffer[16384];
  while (in_left > 0) {
    char* put = buffer;
    size_t put_left = sizeof buffer;
    size_t done = iconv(converter_, &in, &in_left, &put, &put_left);
    int error = done == static_cast<size_t>(-1) ? errno : 0;
    DecodeUtf8(buffer, static_cast<size_t>(put - buffer), false, out);
    if (error == EILSEQ || (error == EINVAL && last)) {
      out->push_back(kInvalidInput + static_cast<uint8_t>(*in));
      ++in;
      --in_left;
    } else if (error == EINVAL) {
      carry_.assign(in, in_left);
      break;
    }
  }
  if (last) DecodeUtf8("", 0, true, out);
}

uint32_t Windows1252(uint8_t byte) {
  static constexpr uint16_t kHigh[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

int StorableCp437(uint32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<int>(cp);
  // The table search is slow, so the answers for the characters met are kept.
  static std::unordered_map<uint32_t, int> known;
  auto it = known.find(cp);
  if (it != known.end()) return it->second;
  int b = cp < 32 || cp == 127 ? -1 : platform::Cp437FromUnicode(cp);
  if (b == format::kEndOfLine) b = -1;
  known.emplace(cp, b);
  return b;
}

namespace {

// The BGN/PCGN table for a Cyrillic word: Ukrainian's or Serbian's where it has a letter only
// those have, else Russian's.
const char* CyrillicTable(const std::u32string& word) {
  for (char32_t c : word) {
    if (c == 0x0404 || c == 0x0406 || c == 0x0407 || c == 0x0490 || c == 0x0454 || c == 0x0456 ||
        c == 0x0457 || c == 0x0491)
      return "Ukrainian-Latin/BGN";
    if (c == 0x0402 || c == 0x0408 || c == 0x0409 || c == 0x040A || c == 0x040B || c == 0x040F ||
        c == 0x0452 || c == 0x0458 || c == 0x0459 || c == 0x045A || c == 0x045B || c == 0x045F)
      return "Serbian-Latin/BGN";
  }
  return "Russian-Latin/BGN";
}

bool HasCyrillic(const icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length(); ++i)
    if (text[i] >= 0x0400 && text[i] <= 0x052F) return true;
  return false;
}

// The marks of text dropped: all of them, or only pinyin's tones (ü keeps its diaeresis).
void DropMarks(icu::UnicodeString* text, bool tones_only) {
  UErrorCode status = U_ZERO_ERROR;
  static const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  static const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (nfd == nullptr || nfc == nullptr) return;
  icu::UnicodeString parts = nfd->normalize(*text, status), kept;
  for (int32_t i = 0; i < parts.length();) {
    const UChar32 c = parts.char32At(i);
    i += U16_LENGTH(c);
    const bool tone = c == 0x0300 || c == 0x0301 || c == 0x0304 || c == 0x030C;
    if (tones_only ? tone : u_charType(c) == U_NON_SPACING_MARK) continue;
    kept.append(c);
  }
  *text = nfc->normalize(kept, status);
}

// A word of a script other than Latin in Latin letters, by a scheme that reads: Cyrillic by
// BGN/PCGN, which keeps letters apart (zh, ch, sh, shch, the soft sign '); Greek by UNGEGN with its
// accents and marks dropped, as Greek is written in Latin letters (psychi, entoles); Han as pinyin
// without tone marks, ü kept.
icu::UnicodeString InLatin(int script, const std::u32string& word) {
  icu::UnicodeString text = FromU32(word);
  switch (script) {
    case USCRIPT_CYRILLIC:
      Transliterate(CyrillicTable(word), &text);
      // The letters the table leaves (of other languages) by the general one.
      if (HasCyrillic(text)) Transliterate("Cyrillic-Latin", &text);
      break;
    case USCRIPT_GREEK:
      Transliterate("Greek-Latin/UNGEGN", &text);
      DropMarks(&text, false);
      break;
    case USCRIPT_HAN:
      text = HanToPinyin(text);
      DropMarks(&text, true);
      break;
    case USCRIPT_HIRAGANA:
      Transliterate("Hiragana-Latin", &text);
      break;
    case USCRIPT_KATAKANA:
      Transliterate("Katakana-Latin", &text);
      break;
    case USCRIPT_HANGUL:
      Transliterate("Hangul-Latin", &text);
      break;
    default:
      Transliterate("Any-Latin", &text);
  }
  // Composed, so that a letter and its accent are found as one (Serbian's c and acute: ć).
  UErrorCode status = U_ZERO_ERROR;
  static const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (nfc != nullptr) {
    icu::UnicodeString composed = nfc->normalize(text, status);
    if (U_SUCCESS(status)) text = composed;
  }
  return text;
}

const icu::Normalizer2* Normalizer(bool composed) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = composed ? icu::Normalizer2::getNFCInstance(status)
                                       : icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status) || n == nullptr) throw Error("ICU has no normalisation data");
  return n;
}

}  // namespace

int WordScript(uint32_t cp) {
  if (cp < 0x300) return kNoWord;  // ASCII and Latin-1
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(cp), &status);
  if (U_FAILURE(status)) return kNoWord;
  if (script == USCRIPT_INHERITED) return kWordMark;
  if (script == USCRIPT_LATIN || script == USCRIPT_COMMON || script == USCRIPT_UNKNOWN)
    return kNoWord;
  // Only letters and marks make words: a script's own punctuation and digits end them.
  const int8_t type = u_charType(static_cast<UChar32>(cp));
  if (!u_isalpha(static_cast<UChar32>(cp)) && type != U_NON_SPACING_MARK &&
      type != U_COMBINING_SPACING_MARK && type != U_ENCLOSING_MARK)
    return kNoWord;
  return script;
}

bool WrittenWithoutBlanks(int script) {
  return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
}

Cp437Fallback::Cp437Fallback() = default;
Cp437Fallback::~Cp437Fallback() = default;

const std::string& Cp437Fallback::Closest(uint32_t cp) {
  auto it = known_.find(cp);
  if (it != known_.end()) return it->second;
  return known_.emplace(cp, Work(cp)).first->second;
}

const std::string& Cp437Fallback::Word(const std::u32string& word, int script) {
  auto it = words_.find(word);
  if (it != words_.end()) return it->second;
  icu::UnicodeString text = InLatin(script, word);
  // A word in capitals stays in capitals: "ОПИСАНИЕ" is "OPISANIYE", not "OPISANIYe".
  int capitals = 0;
  bool small = false;
  for (char32_t c : word) {
    capitals += u_isupper(static_cast<UChar32>(c)) ? 1 : 0;
    small = small || u_islower(static_cast<UChar32>(c));
  }
  if (capitals >= 2 && !small) text.toUpper(icu::Locale::getRoot());
  std::string form = FromLetters(ToU32(text), false);
  if (form.empty()) {
    // Nothing in code page 437 for the whole: each character by itself.
    for (char32_t c : word)
      form +=
          StorableCp437(c) >= 0 ? std::string(1, static_cast<char>(StorableCp437(c))) : Closest(c);
  }
  return words_.emplace(word, form).first->second;
}

// The code page 437 letter with as many of the character's accents as it has (ǖ: ü), else the
// bare letter (ř: r); empty when the character is no letter with accents.
std::string Cp437Fallback::ByAccent(uint32_t cp) {
  static const icu::Normalizer2* nfd = Normalizer(false);
  static const icu::Normalizer2* nfc = Normalizer(true);
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString one;
  one.append(static_cast<UChar32>(cp));
  std::u32string parts = ToU32(nfd->normalize(one, status));
  if (U_FAILURE(status) || parts.size() < 2) return "";
  for (size_t keep = parts.size() - 1; keep >= 1; --keep) {
    std::u32string composed = ToU32(nfc->normalize(FromU32(parts.substr(0, keep + 1)), status));
    if (U_SUCCESS(status) && composed.size() == 1) {
      int b = StorableCp437(composed[0]);
      if (b >= 0) return std::string(1, static_cast<char>(b));
    }
  }
  int base = StorableCp437(parts[0]);
  return base >= 0 ? std::string(1, static_cast<char>(base)) : "";
}

// The characters of a transliteration, each kept, reduced to its accent or made ASCII.
std::string Cp437Fallback::FromLetters(const std::u32string& text, bool ascii_only) {
  std::string out;
  for (char32_t c : text) {
    int b = StorableCp437(c);
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    std::string accent = ByAccent(c);
    if (!accent.empty()) {
      out += accent;
      continue;
    }
    if (ascii_only) return "";
    icu::UnicodeString ascii;
    ascii.append(static_cast<UChar32>(c));
    Transliterate("Latin-ASCII", &ascii);
    std::u32string letters = ToU32(ascii);
    if (letters.size() == 1 && letters[0] == c) return "";
    std::string part = FromLetters(letters, true);
    if (part.empty()) return "";
    out += part;
  }
  return out;
}

std::string Cp437Fallback::Work(uint32_t cp) {
  for (const Form& f : kForms)
    if (f.cp == cp) return f.form;
  for (const Form& f : kTypographic)
    if (f.cp == cp) return f.form;
  if (cp >= 0xFF01 && cp <= 0xFF5E) return std::string(1, static_cast<char>(cp - 0xFEE0));
  if (cp < 32 || (cp >= 127 && cp < 160) || cp >= 0x110000) return "?";
  std::string accent = ByAccent(cp);
  if (!accent.empty()) return accent;
  // Latin letters of their own and punctuation need only Latin-ASCII (in FromLetters); other
  // scripts their own transliterator.
  icu::UnicodeString latin;
  latin.append(static_cast<UChar32>(cp));
  const int script = WordScript(cp);
  if (script >= 0) latin = InLatin(script, {static_cast<char32_t>(cp)});
  std::string form = FromLetters(ToU32(latin), false);
  return form.empty() ? "?" : form;
}

std::string CodePointText(uint32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

std::string UnicodeName(uint32_t cp) {
  char name[128];
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_charName(static_cast<UChar32>(cp), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  if (U_SUCCESS(status) && n > 0) return std::string(name, static_cast<size_t>(n));
  status = U_ZERO_ERROR;
  n = u_charName(static_cast<UChar32>(cp), U_EXTENDED_CHAR_NAME, name, sizeof name, &status);
  if (U_SUCCESS(status) && n > 0) return std::string(name, static_cast<size_t>(n));
  return "unnamed";
}

std::string Utf8Of(uint32_t cp) {
  icu::UnicodeString one;
  one.append(static_cast<UChar32>(cp));
  std::string out;
  one.toUTF8String(out);
  return out;
}

}  // namespace authoring
