// tests/decode/nibble_decoder_test.cpp - the line-by-line decoder that the LineTable and the
// tool share: lines as they end, blocks given in pieces, and what is left unfinished.
#include "decode/nibble_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The worked example's table: a space, then a to n.
const uint8_t kSpaceAToN[15] = {' ', 'a', 'b', 'c', 'd', 'e', 'f', 'g',
                                'h', 'i', 'j', 'k', 'l', 'm', 'n'};

// Feeds the block in pieces of the given sizes (the rest as the last piece) and collects the
// lines in the order they end.
struct Result {
  std::vector<std::string> lines;
  bool unfinished;
};

Result DecodeInPieces(const std::vector<uint8_t>& block, const std::vector<size_t>& pieces) {
  decode::NibbleDecoder d;
  decode::StartDecoding(&d, kSpaceAToN);
  Result r;
  size_t at = 0;
  std::vector<size_t> sizes = pieces;
  sizes.push_back(block.size());
  for (size_t size : sizes) {
    const size_t n = std::min(size, block.size() - at);
    decode::FeedBlock(&d, block.data() + at, static_cast<uint32_t>(n));
    at += n;
    while (decode::DecodeLine(&d))
      r.lines.emplace_back(reinterpret_cast<const char*>(d.CurrentLine.chars),
                           d.CurrentLine.length);
  }
  r.unfinished = decode::Unfinished(d);
  return r;
}

TEST(NibbleDecoder, WorkedExampleWholeAndInEveryPieceSize) {
  const std::vector<uint8_t> block = {0x21, 0x4F, 0xEA, 0xF7, 0x80};
  for (size_t piece = 1; piece <= block.size(); ++piece) {
    SCOPED_TRACE(piece);
    std::vector<size_t> pieces(block.size() / piece, piece);
    Result r = DecodeInPieces(block, pieces);
    EXPECT_EQ(r.lines, std::vector<std::string>{"bad"});
    EXPECT_TRUE(r.unfinished);  // "x " after the last line end
  }
}

struct EndCase {
  const char* name;
  std::vector<uint8_t> block;
  std::vector<std::string> lines;
  bool unfinished;
};

TEST(NibbleDecoder, WhatIsLeftAfterTheLastLineEnd) {
  const EndCase cases[] = {
      {"nothing", {}, {}, false},
      // a, b, the line end (escaped EA), then a lone escape that pads the last byte
      {"a padding escape", {0x12, 0xFE, 0xAF}, {"ab"}, false},
      {"an escape and its high half", {0x1F, 0xEA, 0xFF}, {"a"}, true},
      {"a high half", {0x1F, 0xEA, 0xFE}, {"a"}, true},
      {"characters", {0x1F, 0xEA, 0x12}, {"a"}, true},
      // a line end in the high nibble, and another line right in its low one
      {"ends in the high nibble", {0x1F, 0xEA, 0xFE, 0xAF, 0xEA}, {"a", "", ""}, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = DecodeInPieces(c.block, {});
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.unfinished, c.unfinished);
  }
}

TEST(NibbleDecoder, AnEscapeAcrossPieces) {
  // F E A split after every byte: the literal's halves come from different pieces.
  Result r = DecodeInPieces({0x2F, 0xEA, 0x3F, 0xEA}, {1, 1, 1});
  EXPECT_EQ(r.lines, (std::vector<std::string>{"b", "c"}));
  EXPECT_FALSE(r.unfinished);
}

TEST(NibbleDecoder, AWorkingLineKeeps255Characters) {
  // 300 letters a (nibble 1), then the escaped line end.
  std::vector<uint8_t> block(150, 0x11);
  block.push_back(0xFE);
  block.push_back(0xAF);  // the last nibble pads
  Result r = DecodeInPieces(block, {});
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], std::string(255, 'a'));
}

}  // namespace
