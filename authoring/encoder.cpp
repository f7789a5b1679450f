// authoring/encoder.cpp - the nibble encoder, and the reading of a block by the viewer's decoder.
#include "authoring/encoder.hpp"

#include <algorithm>

#include "authoring/error.hpp"
#include "decode/nibble_decoder.hpp"

namespace authoring {

namespace {

// Packs a section's lines into nibbles and reads such a block back. EncodeSection joins the lines
// into one stream, lets ChooseSymbols rank its bytes, then gives NibbleWriter one nibble for a
// byte in the table and three for any other. DecodeBlock needs the same table the block was
// written with. NibbleWriter fills the high half of a byte first; Finish moves the bytes out, so
// it must be the last call on a writer.
class NibbleWriter {
 public:
  void Put(uint8_t nibble) {
    if (high_) {
      bytes_.push_back(static_cast<uint8_t>(nibble << 4));
    } else {
      bytes_.back() = static_cast<uint8_t>(bytes_.back() | nibble);
    }
    high_ = !high_;
  }
  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t> Finish() {
    // Nibbles 1, 2, 3 end up as the bytes 0x12 0x3F.
    if (!high_) Put(format::kEscapeNibble);
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  bool high_ = true;
};

}  // namespace

SymbolTable ChooseSymbols(const std::string& stream) {
  std::array<size_t, 256> counts{};
  for (char c : stream)
    ++counts[static_cast<uint8_t>(c)];
  std::array<int, 256> order{};
  for (int i = 0; i < 256; ++i)
    order[i] = i;
  // The order starts ascending and the sort is stable, which settles ties. Bytes that never occur
  // fill a table the text cannot: "aab" and its line end give a, b, 234, then 0, 1, 2 and so on.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  SymbolTable symbols{};
  for (size_t i = 0; i < symbols.size(); ++i)
    symbols[i] = static_cast<uint8_t>(order[i]);
  return symbols;
}

EncodedSection EncodeSection(const std::vector<SourceLine>& lines, const std::string& name) {
  if (lines.size() > static_cast<size_t>(format::kMaxLines))
    throw Error(name, lines[format::kMaxLines].line, lines[format::kMaxLines].ColumnOf(0),
                "the section has " + std::to_string(lines.size()) + " lines; at most " +
                    std::to_string(format::kMaxLines) + " fit (stored line " +
                    std::to_string(format::kMaxLines + 1) + " begins here)");
  std::string stream;
  for (const SourceLine& line : lines) {
    stream += line.text;
    stream.push_back(static_cast<char>(format::kEndOfLine));
  }
  EncodedSection section;
  section.symbols = ChooseSymbols(stream);
  std::array<int, 256> nibble_of;
  // -1 marks a byte outside the table, which has to be escaped.
  nibble_of.fill(-1);
  for (int i = format::kSymbolCount - 1; i >= 0; --i)
    nibble_of[section.symbols[i]] = i;

  NibbleWriter writer;
  for (const SourceLine& line : lines) {
    // Runs one step past the text, so that the line end is encoded and checked like any character.
    for (size_t i = 0; i <= line.text.size(); ++i) {
      uint8_t c = i < line.text.size() ? static_cast<uint8_t>(line.text[i]) : format::kEndOfLine;
      if (nibble_of[c] >= 0) {
        writer.Put(static_cast<uint8_t>(nibble_of[c]));
      } else {
        // A byte 0xE9 outside the table becomes the nibbles 15, 14, 9.
        writer.Put(format::kEscapeNibble);
        writer.Put(static_cast<uint8_t>(c >> 4));
        writer.Put(static_cast<uint8_t>(c & 0x0F));
      }
      // Size counts a half-filled byte as whole, so the padding in Finish cannot push a block over
      // the limit after this check.
      if (writer.Size() > format::kSectionBlockSize)
        throw Error(name, line.line, line.ColumnOf(i),
                    "the section's compressed block passes " +
                        std::to_string(format::kSectionBlockSize) +
                        " bytes here; split the text into smaller sections");
    }
  }
  section.block = writer.Finish();
  section.line_count = static_cast<int>(lines.size());
  return section;
}

DecodedSection DecodeBlock(const uint8_t* block, size_t length, const SymbolTable& symbols) {
  DecodedSection out;
  decode::NibbleDecoder decoder;
  decode::StartDecoding(&decoder, symbols.data());
  // The viewer's blocks are at most 50000 bytes; a longer one is read in pieces the decoder
  // takes one after another.
  constexpr size_t kPiece = format::kSectionBlockSize;
  // The decoder carries a line across pieces: 60000 bytes are fed as 50000 and 10000, and each
  // piece is drained of whole lines before the next.
  for (size_t at = 0; at < length; at += kPiece) {
    decode::FeedBlock(&decoder, block + at, static_cast<uint32_t>(std::min(kPiece, length - at)));
    while (decode::DecodeLine(&decoder)) {
      const platform::TextView line = decoder.CurrentLine;
      ++out.lines_in_block;
      out.longest_line = std::max(out.longest_line, line.length);
      if (static_cast<int>(out.lines.size()) < format::kMaxLines)
        out.lines.emplace_back(
            reinterpret_cast<const char*>(line.chars),
            static_cast<size_t>(std::min(line.length, format::kStoredLineLength)));
    }
  }
  out.unfinished = decode::Unfinished(decoder);
  return out;
}

}  // namespace authoring
