// authoring/charset.cpp - decoding the input (UTF-8 or an iconv encoding) and finding the
// closest code page 437 form of a character with ICU's normalisation and transliterators.
//
// All of this happens while a document is built; the viewer only ever sees code page 437.
#include "authoring/charset.hpp"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <cstdio>

#include "authoring/cp437_text.hpp"
#include "authoring/error.hpp"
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

struct Cp437Fallback::Icu {
  const icu::Normalizer2* nfc = nullptr;
  const icu::Normalizer2* nfd = nullptr;
  std::unique_ptr<icu::Transliterator> any_latin;
  std::unique_ptr<icu::Transliterator> latin_ascii;
};

Cp437Fallback::Cp437Fallback() : icu_(std::make_unique<Icu>()) {}
Cp437Fallback::~Cp437Fallback() = default;

const std::string& Cp437Fallback::Closest(uint32_t cp) {
  auto it = known_.find(cp);
  if (it != known_.end()) return it->second;
  return known_.emplace(cp, Work(cp)).first->second;
}

// The code page 437 letter with as many of the character's accents as it has (ǖ: ü), else the
// bare letter (ř: r); empty when the character is no letter with accents.
std::string Cp437Fallback::ByAccent(uint32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  if (icu_->nfd == nullptr) {
    icu_->nfd = icu::Normalizer2::getNFDInstance(status);
    icu_->nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) throw Error("ICU has no normalisation data");
  }
  icu::UnicodeString one;
  one.append(static_cast<UChar32>(cp));
  std::u32string parts = ToU32(icu_->nfd->normalize(one, status));
  if (U_FAILURE(status) || parts.size() < 2) return "";
  for (size_t keep = parts.size() - 1; keep >= 1; --keep) {
    std::u32string composed =
        ToU32(icu_->nfc->normalize(FromU32(parts.substr(0, keep + 1)), status));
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
    icu_->latin_ascii->transliterate(ascii);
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
  if (cp < 32 || (cp >= 127 && cp < 160) || cp >= 0x110000) return "?";
  std::string accent = ByAccent(cp);
  if (!accent.empty()) return accent;
  if (!icu_->any_latin) {
    UErrorCode status = U_ZERO_ERROR;
    icu_->any_latin.reset(icu::Transliterator::createInstance("Any-Latin", UTRANS_FORWARD, status));
    if (U_SUCCESS(status))
      icu_->latin_ascii.reset(
          icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !icu_->any_latin || !icu_->latin_ascii)
      throw Error("ICU has no transliterator Any-Latin or Latin-ASCII");
  }
  icu::UnicodeString latin;
  latin.append(static_cast<UChar32>(cp));
  icu_->any_latin->transliterate(latin);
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
