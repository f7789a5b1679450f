// tests/decode/nibble_decoder_test.cpp - the line-by-line decoder that the LineTable and the
// tool share: lines as they end, blocks given in pieces, and what is left unfinished.
#include "decode/nibble_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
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

// Feeds the block in pieces of the given sizes (the rest in one last piece), decoding the lines
// each piece completes.
Result DecodeInPieces(const std::vector<uint8_t>& block, const std::vector<size_t>& pieces,
                      const uint8_t* symbols = kSpaceAToN) {
  decode::NibbleDecoder d;
  decode::StartDecoding(&d, symbols);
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

// The rules one nibble at a time, as the format gives them: what the decoder, which takes whole
// bytes where it can, must agree with.
Result ReferenceDecode(const std::vector<uint8_t>& block, const uint8_t* symbols) {
  Result r;
  std::string line;
  int escape = 0;  // 1: after the escape nibble, 2: after the literal's high half too
  int high = 0;
  for (size_t i = 0; i < 2 * block.size(); ++i) {
    const int n = i % 2 == 0 ? block[i / 2] >> 4 : block[i / 2] & 0x0F;
    int c;
    if (escape == 1) {
      high = n;
      escape = 2;
      continue;
    }
    if (escape == 2) {
      c = high * 16 + n;
      escape = 0;
    } else if (n == 15) {
      escape = 1;
      continue;
    } else {
      c = symbols[n];
    }
    if (c == 234) {
      r.lines.push_back(line);
      line.clear();
    } else if (line.size() < 255) {
      line.push_back(static_cast<char>(c));
    }
  }
  r.unfinished = !line.empty() || escape == 2;
  return r;
}

TEST(NibbleDecoder, AgreesWithTheRulesNibbleByNibble) {
  // Blocks thick with escapes in both halves of a byte, line ends from the table and as
  // literals, long lines, and tables that hold the line end or the escape's byte; each fed
  // whole and in random pieces.
  const uint8_t with_end[15] = {' ',  'e', 234, 't', 'a', 0xFF, 'o', 'n',
                                0x0F, 'i', 's', 'h', 'r', 'd',  0xF0};
  std::mt19937 random(23);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const uint8_t* symbols = round % 2 == 0 ? kSpaceAToN : with_end;
    std::vector<uint8_t> block(random() % 700);
    const int escapes = static_cast<int>(random() % 4);  // how often a byte is drawn from 0xF.
    const bool long_lines = round % 7 == 0;
    for (uint8_t& b : block) {
      const int pick = static_cast<int>(random() % 16);
      if (pick < escapes * 3) {
        b = static_cast<uint8_t>(random() % 2 == 0 ? 0xF0 | (random() % 16)
                                                   : (random() % 16) << 4 | 0x0F);
      } else if (pick == 15 && !long_lines) {
        b = random() % 2 == 0 ? 0xEA : 0xAE;  // a literal line end in either alignment
      } else {
        b = static_cast<uint8_t>(random() % 256);
      }
    }
    const Result expected = ReferenceDecode(block, symbols);
    std::vector<size_t> pieces;
    for (size_t at = 0; at < block.size();) {
      const size_t n = 1 + random() % 40;
      pieces.push_back(n);
      at += n;
    }
    for (const std::vector<size_t>& cut : {std::vector<size_t>{}, pieces}) {
      const Result got = DecodeInPieces(block, cut, symbols);
      EXPECT_EQ(got.lines, expected.lines);
      EXPECT_EQ(got.unfinished, expected.unfinished);
    }
  }
}

}  // namespace
