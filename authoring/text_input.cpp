// authoring/text_input.cpp - reading a section's text: characters, line ends, tabs, wrapping.
//
// One pass, character by character: decoding, NFC (over the short runs between characters
// that start a new composition), code page 437 forms, then tabs and wrapping as the characters
// arrive. Only finished stored lines are kept, so a huge line or a file of line ends costs no
// more than the lines that fit.
#include "authoring/text_input.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string_view>

#include "authoring/charset.hpp"
#include "authoring/error.hpp"
#include "format/cp437.hpp"
#include "format/format.hpp"

namespace authoring {

namespace {

constexpr int kTabStop = 8;
constexpr size_t kPieceSize = 65536;
// A run of combining characters this long is normalised in pieces: no real text has one, and
// the run must not grow with the input.
constexpr size_t kMaxRun = 256;
// A word of another script is transliterated in pieces of this many letters at most, for the
// same reason: the word must not grow with the input.
constexpr size_t kMaxWord = 64;

class Reader {
 public:
  Reader(const std::string& name, const TextOptions& options, TextResult* result)
      : name_(name), options_(options), result_(result) {}

  bool Stopped() const { return result_->cut; }

  // One decoded character (or kInvalidInput).
  void Take(uint32_t cp) {
    if (after_cr_ && cp == '\n') {
      after_cr_ = false;
      return;
    }
    after_cr_ = false;
    ++column_;
    if (cp >= kInvalidInput && options_.encoding.empty() && !options_.refuse_not_utf8) {
      if (result_->not_utf8++ == 0) {
        result_->not_utf8_line = line_;
        result_->not_utf8_column = column_;
      }
      cp = Windows1252(static_cast<uint8_t>(cp - kInvalidInput));
    }
    if (cp >= kInvalidInput) {
      FlushAll();
      throw Error(name_, line_, column_,
                  options_.encoding.empty()
                      ? "not valid UTF-8; give the text's encoding with --encoding NAME (such as "
                        "latin1, windows-1252 or cp850), or --cp437 if its bytes are code page "
                        "437 already"
                      : "not valid " + options_.encoding + " (--encoding)");
    }
    if (cp == '\r' || cp == '\n') {
      FlushAll();
      EndLine();
      after_cr_ = cp == '\r';
      return;
    }
    line_open_ = true;
    if (cp == 0xFEFF && line_ == 1 && column_ == 1) {  // a byte-order mark
      column_ = 0;
      return;
    }
    if (cp == '\t' || cp == '\f' || cp == '\b') {
      FlushAll();
      Control(cp, column_);
      return;
    }
    // Every character below U+0300 starts a composition of its own.
    if (cp < 0x300 || Nfc()->hasBoundaryBefore(static_cast<UChar32>(cp)) || run_.size() >= kMaxRun)
      FlushRun();
    run_.push_back(static_cast<char32_t>(cp));
    run_columns_.push_back(column_);
  }

  // One byte of code page 437 input: stored as it is.
  void TakeByte(uint8_t b) {
    if (after_cr_ && b == '\n') {
      after_cr_ = false;
      return;
    }
    after_cr_ = false;
    ++column_;
    if (b == '\r' || b == '\n') {
      EndLine();
      after_cr_ = b == '\r';
      return;
    }
    line_open_ = true;
    if (b == '\t') {
      Control(b, column_);
      return;
    }
    if (b == format::kEndOfLine)
      throw Error(name_, line_, column_,
                  "the character 234 (\xCE\xA9) cannot be stored: it is the line end of the "
                  "stored text");
    AddChar(static_cast<char>(b), column_);
  }

  void Finish() {
    FlushAll();
    if (line_open_) EndLine();
  }

 private:
  static const icu::Normalizer2* Nfc() {
    static const icu::Normalizer2* nfc = [] {
      UErrorCode status = U_ZERO_ERROR;
      const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
      if (U_FAILURE(status)) throw Error("ICU has no normalisation data");
      return n;
    }();
    return nfc;
  }

  void FlushRun() {
    if (run_.empty()) return;
    if (run_.size() == 1 && run_[0] < 0x300) {
      Place(run_[0], run_columns_[0]);
    } else {
      icu::UnicodeString text;
      for (char32_t c : run_)
        text.append(static_cast<UChar32>(c));
      UErrorCode status = U_ZERO_ERROR;
      icu::UnicodeString composed = Nfc()->normalize(text, status);
      if (U_FAILURE(status)) composed = text;
      size_t k = 0;
      for (int32_t i = 0; i < composed.length(); ++k) {
        UChar32 c = composed.char32At(i);
        i += U16_LENGTH(c);
        Place(static_cast<uint32_t>(c), run_columns_[std::min(k, run_columns_.size() - 1)]);
      }
    }
    run_.clear();
    run_columns_.clear();
  }

  void FlushAll() {
    FlushRun();
    FlushWord();
  }

  // A character in NFC: its code page 437 byte, or its closest form. The letters of a script
  // code page 437 lacks wait for the end of their word, which is transliterated whole.
  void Place(uint32_t cp, int column) {
    const int script = WordScript(cp);
    if (word_.size() >= kMaxWord) FlushWord();
    if ((script == kWordMark && !word_.empty()) || (script >= 0 && script == script_)) {
      word_.push_back(static_cast<char32_t>(cp));
      word_columns_.push_back(column);
      return;
    }
    FlushWord();
    if (script >= 0) {
      script_ = script;
      word_.push_back(static_cast<char32_t>(cp));
      word_columns_.push_back(column);
      return;
    }
    // A word written without blanks is set off from the letters, digits and opening brackets
    // after it.
    const int8_t type = u_charType(static_cast<UChar32>(cp));
    if (blank_after_ && (u_isalnum(static_cast<UChar32>(cp)) || type == U_START_PUNCTUATION ||
                         type == U_INITIAL_PUNCTUATION))
      AddChar(' ', column);
    blank_after_ = false;
    int b = StorableCp437(cp);
    if (b >= 0) {
      AddChar(static_cast<char>(b), column);
      return;
    }
    const std::string& form = fallback_.Closest(cp);
    Replaced(cp, column, form);
    for (char c : form)
      AddChar(c, column);
  }

  void Replaced(uint32_t cp, int column, const std::string& form) {
    ++result_->replaced;
    if (result_->replacements.size() < kListedReplacements)
      result_->replacements.push_back({line_, column, cp, form});
  }

  // The word of another script: one whose letters code page 437 all has stays (π, the sign;
  // what a document's own text extracted holds, which must build the same document again);
  // any other becomes Latin as a whole, so that no word is of two scripts.
  void FlushWord() {
    if (word_.empty()) return;
    const int column = word_columns_[0];
    bool storable = true;
    for (char32_t c : word_)
      storable = storable && StorableCp437(c) >= 0;
    if (storable) {
      if (blank_after_) AddChar(' ', column);
      blank_after_ = false;
      for (size_t i = 0; i < word_.size(); ++i)
        AddChar(static_cast<char>(StorableCp437(word_[i])), word_columns_[i]);
    } else {
      const bool unblanked = WrittenWithoutBlanks(script_);
      const char last = pending_.empty() ? ' ' : pending_.back();
      if ((unblanked || blank_after_) &&
          std::string_view(" ([{<\"'").find(last) == std::string_view::npos)
        AddChar(' ', column);
      for (size_t i = 0; i < word_.size(); ++i)
        Replaced(word_[i], word_columns_[i], fallback_.Closest(word_[i]));
      for (char c : fallback_.Word(word_, script_))
        AddChar(c, column);
      blank_after_ = unblanked;
    }
    word_.clear();
    word_columns_.clear();
    script_ = kNoWord;
  }

  void Control(uint32_t cp, int column) {
    blank_after_ = false;
    if (cp == '\t') {
      do {
        AddChar(' ', column);
      } while (width_ % kTabStop != 0);
    } else if (cp == '\b' && !pending_.empty()) {
      // Overstruck text (X backspace X, _ backspace X) shows as its last character.
      pending_.pop_back();
      pending_columns_.pop_back();
      --width_;
    }
    // A form feed starts a new page on a printer; the viewer has no pages, so it goes.
  }

  void AddChar(char c, int column) {
    if (skipping_ && c == ' ') {
      ++width_;
      return;
    }
    skipping_ = false;
    ++width_;
    if (!options_.wrap && pending_.size() >= static_cast<size_t>(kScreenColumns)) {
      if (too_wide_at_ == 0) too_wide_at_ = column;
      return;
    }
    pending_.push_back(c);
    pending_columns_.push_back(column);
    if (pending_.size() > static_cast<size_t>(kScreenColumns)) Break();
  }

  // The line has passed 80 columns: the piece up to the last blank that leaves at most 80
  // columns in front of it becomes a stored line (a word longer than the line is cut at column
  // 80), and the blanks at the break go.
  void Break() {
    const std::string_view rest(pending_);
    size_t cut = rest.rfind(' ', kScreenColumns);
    size_t resume = 0;
    if (cut == std::string_view::npos || rest.find_first_not_of(' ') >= cut) {
      cut = kScreenColumns;
      resume = kScreenColumns;
    } else {
      resume = cut;
      while (cut > 0 && rest[cut - 1] == ' ')
        --cut;
    }
    while (resume < rest.size() && rest[resume] == ' ')
      ++resume;
    Store(0, cut);
    pending_.erase(0, resume);
    pending_columns_.erase(pending_columns_.begin(),
                           pending_columns_.begin() + static_cast<ptrdiff_t>(resume));
    broke_ = true;
    skipping_ = pending_.empty();
  }

  void Store(size_t from, size_t to) {
    if (Stopped()) return;
    if (result_->lines.size() >= options_.max_lines) {
      result_->cut = true;
      result_->cut_line = line_;
      result_->cut_column = from < pending_columns_.size() ? pending_columns_[from] : column_;
      return;
    }
    SourceLine out;
    out.text = pending_.substr(from, to - from);
    out.line = line_;
    bool counting = true;
    for (size_t i = from; i < to; ++i)
      counting = counting && pending_columns_[i] == pending_columns_[from] + int(i - from);
    out.first_column = from < to ? pending_columns_[from] : 1;
    if (!counting) {
      // A run of zero-width characters could put a column further behind than an offset
      // holds; such a place is only ever named in a message, so it is clamped.
      for (size_t i = from; i < to; ++i)
        out.offsets.push_back(
            static_cast<uint16_t>(std::min(pending_columns_[i] - out.first_column, 0xFFFF)));
    }
    result_->lines.push_back(std::move(out));
  }

  void EndLine() {
    if (too_wide_at_ != 0)
      throw Error(name_, line_, too_wide_at_,
                  "the line is " + std::to_string(width_) + " columns wide; at most " +
                      std::to_string(kScreenColumns) + " fit (wrapping is off)");
    if (!(pending_.empty() && broke_)) Store(0, pending_.size());
    pending_.clear();
    pending_columns_.clear();
    width_ = 0;
    skipping_ = broke_ = blank_after_ = false;
    ++line_;
    column_ = 0;
    line_open_ = false;
  }

  const std::string& name_;
  const TextOptions& options_;
  TextResult* result_;
  Cp437Fallback fallback_;
  int line_ = 1;
  int column_ = 0;  // of the character being read, from 1
  bool line_open_ = false;
  bool after_cr_ = false;
  std::u32string run_;   // characters waiting for NFC
  std::u32string word_;  // the letters of a word of another script, waiting for its end
  std::vector<int> word_columns_;
  int script_ = kNoWord;      // the word's
  bool blank_after_ = false;  // a word written without blanks was just placed
  std::vector<int> run_columns_;
  std::string pending_;  // the input line's characters not yet stored
  std::vector<int> pending_columns_;
  int width_ = 0;  // columns of the whole input line so far, for the tab stops
  bool skipping_ = false;
  bool broke_ = false;
  int too_wide_at_ = 0;
};

}  // namespace

struct TextReader::State {
  State(const std::string& name_in, const TextOptions& options_in)
      : name(name_in),
        options(options_in),
        reader(name, options, &result),
        decoder(options.cp437 ? std::string() : options.encoding) {}
  std::string name;
  TextOptions options;
  TextResult result;
  Reader reader;
  InputDecoder decoder;
  std::u32string characters;
};

TextReader::TextReader(const std::string& name, const TextOptions& options)
    : state_(std::make_unique<State>(name, options)) {}
TextReader::~TextReader() = default;

bool TextReader::Feed(const char* data, size_t size) {
  State& s = *state_;
  if (s.options.cp437) {
    for (size_t i = 0; i < size && !s.reader.Stopped(); ++i)
      s.reader.TakeByte(static_cast<uint8_t>(data[i]));
    return !s.reader.Stopped();
  }
  s.characters.clear();
  s.decoder.Decode(data, size, false, &s.characters);
  for (size_t i = 0; i < s.characters.size() && !s.reader.Stopped(); ++i)
    s.reader.Take(s.characters[i]);
  return !s.reader.Stopped();
}

TextResult TextReader::Finish() {
  State& s = *state_;
  if (!s.reader.Stopped() && !s.options.cp437) {
    s.characters.clear();
    s.decoder.Decode("", 0, true, &s.characters);
    for (size_t i = 0; i < s.characters.size() && !s.reader.Stopped(); ++i)
      s.reader.Take(s.characters[i]);
  }
  if (!s.reader.Stopped()) s.reader.Finish();
  return std::move(s.result);
}

TextResult ReadSectionText(const std::string& bytes, const std::string& name,
                           const TextOptions& options) {
  TextReader reader(name, options);
  for (size_t pos = 0; pos < bytes.size(); pos += kPieceSize)
    if (!reader.Feed(bytes.data() + pos, std::min(kPieceSize, bytes.size() - pos))) break;
  return reader.Finish();
}

std::string DecodeToUtf8(const std::string& bytes, const std::string& name,
                         const TextOptions& options, TextResult* notes) {
  std::string out;
  if (options.cp437) {
    for (char c : bytes)
      out += c == '\n' || c == '\r' || c == '\t'
                 ? std::string(1, c)
                 : Utf8Of(platform::Cp437ToUnicode(static_cast<uint8_t>(c)));
    return out;
  }
  InputDecoder decoder(options.encoding);
  std::u32string characters;
  decoder.Decode(bytes.data(), bytes.size(), true, &characters);
  int line = 1, column = 0;
  for (uint32_t cp : characters) {
    ++column;
    if (cp >= kInvalidInput) {
      if (!options.encoding.empty() || options.refuse_not_utf8)
        throw Error(name, line, column,
                    options.encoding.empty()
                        ? "not valid UTF-8; give the text's encoding with --encoding NAME"
                        : "not valid " + options.encoding + " (--encoding)");
      if (notes->not_utf8++ == 0) {
        notes->not_utf8_line = line;
        notes->not_utf8_column = column;
      }
      cp = Windows1252(static_cast<uint8_t>(cp - kInvalidInput));
    }
    if (cp == '\n') ++line, column = 0;
    out += cp < 0x80 ? std::string(1, static_cast<char>(cp)) : Utf8Of(cp);
  }
  return out;
}

std::vector<SourceLine> ReadText(const std::string& bytes, const std::string& name,
                                 const TextOptions& options) {
  return ReadSectionText(bytes, name, options).lines;
}

}  // namespace authoring
