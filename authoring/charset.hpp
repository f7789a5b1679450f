// authoring/charset.hpp - input bytes to Unicode, and the closest code page 437 form of any
// character, for the text input of a build.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace authoring {

// What the decoder hands on for a byte that is no character of the input's encoding:
// kInvalidInput + the byte.
constexpr uint32_t kInvalidInput = 0x110000;

// The character a byte stands for in windows-1252 (Latin-1 with typographic punctuation in
// 128 to 159); U+FFFD for the five bytes it leaves undefined.
uint32_t Windows1252(uint8_t byte);

// Decodes a text piece by piece: UTF-8, or any encoding iconv knows (converted to UTF-8 first).
// A character cut by the end of one piece is finished by the next.
class InputDecoder {
 public:
  // encoding: an iconv name ("latin1", "windows-1252", "cp850"); empty for UTF-8. Throws Error
  // for a name iconv does not know or an encoding whose line ends are not the ASCII bytes.
  explicit InputDecoder(const std::string& encoding);
  ~InputDecoder();
  InputDecoder(const InputDecoder&) = delete;
  InputDecoder& operator=(const InputDecoder&) = delete;

  // Appends the characters of the piece to out; last: no piece follows, so an unfinished
  // character is invalid.
  void Decode(const char* data, size_t size, bool last, std::u32string* out);

 private:
  void DecodeUtf8(const char* data, size_t size, bool last, std::u32string* out);

  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  std::string carry_;       // the start of a character cut by the end of a piece (input bytes)
  std::string utf8_carry_;  // the same for the UTF-8 that iconv gave
};

// The code page 437 byte that shows cp, or -1. The byte 234 is the stored text's line end and
// never stands for a character, so Ω counts as missing.
int StorableCp437(uint32_t cp);

// The script of the words a character belongs to, for transliterating whole words: Greek,
// Cyrillic, Han and the other scripts code page 437 has no letters of. kNoWord for Latin
// letters (replaced one by one, keeping the code page 437 letters of a word), digits,
// punctuation and blanks, which end a word; kWordMark for a combining mark, which goes with
// the word before it.
constexpr int kNoWord = -1;
constexpr int kWordMark = -2;
int WordScript(uint32_t cp);
// Scripts written without blanks between words (Han, kana): their transliteration is set off
// from letters and digits around it by a blank.
bool WrittenWithoutBlanks(int script);

// The closest form in code page 437 of a character that it lacks: typographic punctuation as
// ASCII, an accented letter as the code page 437 letter with that accent or else its base
// letter, other scripts transliterated to Latin; "?" when nothing fits. May be empty (a
// zero-width character). Results are kept, so each character is worked out once; ICU's
// transliterators are built once a run, and each only when a character of its script comes.
class Cp437Fallback {
 public:
  Cp437Fallback();
  ~Cp437Fallback();
  const std::string& Closest(uint32_t cp);
  // A word of one script other than Latin (by WordScript), transliterated as a whole, so that
  // the letters of a word are read together: "Жук" is "Zhuk", "σελίδα" "selida", "中文"
  // "zhong wen".
  const std::string& Word(const std::u32string& word, int script);

 private:
  std::string Work(uint32_t cp);
  std::string FromLetters(const std::u32string& text, bool ascii_only);
  std::string ByAccent(uint32_t cp);

  std::unordered_map<uint32_t, std::string> known_;
  std::unordered_map<std::u32string, std::string> words_;
};

// "U+2019".
std::string CodePointText(uint32_t cp);
// The character's Unicode name ("RIGHT SINGLE QUOTATION MARK", "<control-001B>").
std::string UnicodeName(uint32_t cp);
// One code point as UTF-8 (for messages).
std::string Utf8Of(uint32_t cp);

}  // namespace authoring
