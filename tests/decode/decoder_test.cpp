// tests/decode/decoder_test.cpp - the nibble decoder against hand-written blocks.
//
// Blocks are written as nibble strings ("1E2E": letter a, line end, letter b, line end) and
// packed two to a byte, high nibble first.
#include "decode/decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode/line_table.hpp"
#include "platform/headless/headless.hpp"

namespace {

// Nibble 0 a space, 1 to 13 the letters a to m, 14 the line end 234.
const uint8_t kSymbolsWithEnd[15] = {' ', 'a', 'b', 'c', 'd', 'e', 'f', 'g',
                                     'h', 'i', 'j', 'k', 'l', 'm', 234};
// The worked example's table: a space, then a to n.
const uint8_t kSpaceAToN[15] = {' ', 'a', 'b', 'c', 'd', 'e', 'f', 'g',
                                'h', 'i', 'j', 'k', 'l', 'm', 'n'};

std::vector<uint8_t> Pack(const std::string& n) {
  EXPECT_EQ(n.size() % 2, 0u) << "a block holds whole bytes: " << n;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < n.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(n.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string LineString(int k) {
  platform::TextView v = decode::Line(k);
  return std::string(reinterpret_cast<const char*>(v.chars), static_cast<size_t>(v.length));
}

std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  for (int k = 1; k <= decode::LineCount; ++k)
    lines.push_back(LineString(k));
  return lines;
}

class DecodeSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    decode::AllocateLineTable();
  }
  void TearDown() override { decode::ReleaseLineTable(); }

  void Decode(const std::vector<uint8_t>& block, const uint8_t* symbols) {
    decode::LineCount = 7;  // a stale count from an earlier section
    decode::DecodeSection(block.data(), static_cast<uint16_t>(block.size()), symbols);
  }
};

TEST_F(DecodeSectionTest, WorkedExample) {
  Decode({0x21, 0x4F, 0xEA, 0xF7, 0x80}, kSpaceAToN);
  EXPECT_EQ(Lines(), std::vector<std::string>{"bad"});
}

TEST_F(DecodeSectionTest, SymbolTableEntry234EndsTheLineInOneNibble) {
  // The worked example with 234 at position 1: nibble 1 now ends the line.
  uint8_t symbols[15];
  for (int i = 0; i < 15; ++i)
    symbols[i] = kSpaceAToN[i];
  symbols[1] = 234;
  Decode({0x24, 0x12, 0x10}, symbols);  // b d <end> b <end> space
  EXPECT_EQ(Lines(), (std::vector<std::string>{"bd", "b"}));
}

struct NibbleCase {
  const char* name;
  const char* nibbles;
  std::vector<std::string> lines;
};

const NibbleCase kNibbleCases[] = {
    {"empty block", "", {}},
    {"no line end", "1230", {}},
    {"two line ends store an empty line", "1EE2E0", {"a", "", "b"}},
    {"escaped literal 234 ends a line", "1FEA2E", {"a", "b"}},
    {"escape of 15 15 15 is the character 255", "FFFE", {"\xFF"}},
    {"escape of a symbol byte gives that byte", "F61E", {"a"}},
    {"escape begun in the last nibble is dropped", "1E2F", {"a"}},
    {"high half taken in the last nibble is dropped", "1EF3", {"a"}},
    {"escape across a byte boundary", "1F6E2E", {"anb"}},
    {"padding nibble after the last line end", "11E0", {"aa"}},
    {"unfinished line is not stored", "1E22", {"a"}},
};

TEST_F(DecodeSectionTest, NibbleCases) {
  for (const NibbleCase& c : kNibbleCases) {
    SCOPED_TRACE(c.name);
    Decode(Pack(c.nibbles), kSymbolsWithEnd);
    EXPECT_EQ(Lines(), c.lines);
  }
}

// A block handed over in pieces decodes as one handed over whole, wherever it is cut: the
// escape and the unfinished line carry over from piece to piece.
TEST_F(DecodeSectionTest, PiecesDecodeAsTheWholeBlock) {
  const std::vector<uint8_t> block = Pack("1F6E2EFFFE3E11EE4F");
  const std::vector<std::string> whole = {"anb", "\xFF", "c", "aa", ""};
  for (size_t cut = 0; cut <= block.size(); ++cut) {
    SCOPED_TRACE(cut);
    decode::NibbleDecoder state;
    decode::StartSection(&state, kSymbolsWithEnd);
    decode::DecodePiece(&state, block.data(), static_cast<uint16_t>(cut));
    decode::DecodePiece(&state, block.data() + cut, static_cast<uint16_t>(block.size() - cut));
    EXPECT_EQ(Lines(), whole);
  }
}

TEST_F(DecodeSectionTest, RepeatedSymbolByteDecodesAlike) {
  uint8_t symbols[15];
  for (int i = 0; i < 15; ++i)
    symbols[i] = kSymbolsWithEnd[i];
  symbols[2] = 'a';
  Decode(Pack("12E0"), symbols);
  EXPECT_EQ(Lines(), std::vector<std::string>{"aa"});
}

TEST_F(DecodeSectionTest, LongLinesKeepTheirFirst81Characters) {
  struct {
    int length;
    size_t stored;
  } const cases[] = {{80, 80}, {81, 81}, {82, 81}, {300, 81}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // Letters b..m cycling, so a wrong cut shows as a wrong letter.
    std::string nibbles;
    std::string expected;
    for (int i = 0; i < c.length; ++i) {
      int n = 2 + i % 12;
      nibbles.push_back("0123456789ABCDEF"[n]);
      expected.push_back(static_cast<char>('a' + n - 1));
    }
    nibbles += "E1E";  // a short second line checks that the long one left nothing behind
    if (nibbles.size() % 2 != 0) nibbles += "0";
    Decode(Pack(nibbles), kSymbolsWithEnd);
    EXPECT_EQ(Lines(), (std::vector<std::string>{expected.substr(0, c.stored), "a"}));
  }
}

TEST_F(DecodeSectionTest, BlockOf791LinesKeepsTheFirst790) {
  std::string nibbles;
  for (int i = 0; i < 789; ++i)
    nibbles += "1E";
  nibbles += "2E";  // line 790
  nibbles += "3E";  // line 791 is dropped
  Decode(Pack(nibbles), kSymbolsWithEnd);
  ASSERT_EQ(decode::LineCount, 790);
  EXPECT_EQ(LineString(789), "a");
  EXPECT_EQ(LineString(790), "b");
}

TEST_F(DecodeSectionTest, FullBlockOfLineEnds) {
  // 50000 bytes of EE: 100000 empty lines, of which the table keeps 790.
  std::vector<uint8_t> block(50000, 0xEE);
  Decode(block, kSymbolsWithEnd);
  EXPECT_EQ(decode::LineCount, 790);
  EXPECT_EQ(LineString(790), "");
}

}  // namespace
