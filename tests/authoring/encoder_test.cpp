// tests/authoring/encoder_test.cpp - the SymbolTable choice, the encoder's limits, and blocks
// read back by the viewer's own decoder.
#include "authoring/encoder.hpp"

#include <gtest/gtest.h>

#include "authoring/error.hpp"
#include "decode/decoder.hpp"
#include "decode/line_table.hpp"
#include "platform/headless/headless.hpp"

namespace {

using authoring::SourceLine;
using authoring::SymbolTable;

std::vector<SourceLine> Numbered(const std::vector<std::string>& texts) {
  std::vector<SourceLine> lines;
  for (size_t i = 0; i < texts.size(); ++i)
    lines.push_back({texts[i], static_cast<int>(i) + 1, {}});
  return lines;
}

TEST(ChooseSymbols, MostFrequentFirstTiesToTheSmallerByte) {
  EXPECT_EQ(authoring::ChooseSymbols("ba"),
            (SymbolTable{'a', 'b', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(authoring::ChooseSymbols("bba"),
            (SymbolTable{'b', 'a', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // 17 different bytes: x three times, A to M, p and r twice, q once. p beats r by byte order;
  // r and q are left out.
  std::string stream =
      "ABCDEFGHIJKLMxxx"
      "ABCDEFGHIJKLM"
      "q"
      "rp"
      "rp";
  EXPECT_EQ(authoring::ChooseSymbols(stream), (SymbolTable{'x', 'A', 'B', 'C', 'D', 'E', 'F', 'G',
                                                           'H', 'I', 'J', 'K', 'L', 'M', 'p'}));
}

TEST(EncodeSection, NibblesOfTheTable) {
  authoring::EncodedSection s = authoring::EncodeSection(Numbered({"aabbccddeeffgghq"}), "t.txt");
  // Table: a..h (2 each), then 234, q by byte order: 234 < q? No: 'q' is 113, 234 is larger,
  // both once, so q comes first and the line end is... not in the table's 15 either way.
  // Table: a b c d e f g h (twice each), then the singles by byte order: q (113), 234.
  EXPECT_EQ(s.symbols[8], 'q');
  EXPECT_EQ(s.symbols[9], 234);
  // a a b b c c d d e e f f g g h q <end> = 0 0 1 1 ... 7 8 9: 17 nibbles, padded with F.
  EXPECT_EQ(s.block, (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x78, 0x9F}));
}

TEST(EncodeSection, TooManyLinesNamesLine791) {
  std::vector<std::string> texts(791, "x");
  try {
    authoring::EncodeSection(Numbered(texts), "t.txt");
    ADD_FAILURE() << "accepted";
  } catch (const authoring::Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "t.txt:791:1: the section has 791 lines; at most 790 fit (stored line 791 begins "
              "here)");
  }
  EXPECT_NO_THROW(authoring::EncodeSection(Numbered(std::vector<std::string>(790, "x")), "t.txt"));
}

TEST(EncodeSection, BlockOver50000Bytes) {
  // 80 different characters per line, 64 of them escaped (1.5 bytes each): about 100 bytes a
  // line, so the block passes 50000 bytes in line 500 or so.
  std::string line;
  for (int i = 0; i < 80; ++i)
    line.push_back(static_cast<char>(33 + i));
  try {
    authoring::EncodeSection(Numbered(std::vector<std::string>(700, line)), "big.txt");
    ADD_FAILURE() << "accepted";
  } catch (const authoring::Error& e) {
    std::string what = e.what();
    EXPECT_EQ(what.rfind("big.txt:", 0), 0u) << what;
    EXPECT_NE(what.find(": the section's compressed block passes 50000 bytes here; split the text "
                        "into smaller sections"),
              std::string::npos)
        << what;
  }
}

class ViewerDecodes : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    decode::AllocateLineTable();
  }
  void TearDown() override { decode::ReleaseLineTable(); }
};

TEST_F(ViewerDecodes, WhatTheEncoderWrote) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b)
    if (b != 234) every_byte.push_back(static_cast<char>(b));
  const std::vector<std::vector<std::string>> texts = {
      {},
      {""},
      {"bad"},
      {"", "", "two empty lines above"},
      {every_byte.substr(0, 80), every_byte.substr(80, 80), every_byte.substr(160, 80),
       every_byte.substr(240)},
      std::vector<std::string>(790, "the same line, 790 times"),
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.size());
    authoring::EncodedSection s = authoring::EncodeSection(Numbered(t), "t.txt");
    decode::DecodeSection(s.block.data(), static_cast<uint16_t>(s.block.size()), s.symbols.data());
    std::vector<std::string> lines;
    for (int k = 1; k <= decode::LineCount; ++k) {
      platform::TextView v = decode::Line(k);
      lines.emplace_back(reinterpret_cast<const char*>(v.chars), static_cast<size_t>(v.length));
    }
    EXPECT_EQ(lines, t);
    // The tool's own reading agrees.
    EXPECT_EQ(authoring::DecodeBlock(s.block.data(), s.block.size(), s.symbols).lines, t);
  }
}

}  // namespace
