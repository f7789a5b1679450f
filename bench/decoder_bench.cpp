// bench/decoder_bench.cpp - how long DecodeSection takes over a full 50000-byte block.
//
// The blocks are made here with the section code itself (15 symbols as single nibbles, every
// other byte escaped), so the figure does not depend on the authoring tool. Two shapes: text
// that fills the block with close to 790 lines of 80 columns (about 30 per cent of the
// characters escaped), and the worst case where every character is escaped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "decode/decoder.hpp"
#include "decode/line_table.hpp"
#include "format/format.hpp"

namespace {

constexpr size_t kBlockSize = format::kSectionBlockSize;

struct Block {
  std::vector<uint8_t> bytes;
  std::array<uint8_t, format::kSymbolCount> symbols{};
  int lines = 0;
};

class NibbleWriter {
 public:
  explicit NibbleWriter(std::vector<uint8_t>* out) : out_(out) {}
  void Put(uint8_t n) {
    if (high_) {
      out_->push_back(static_cast<uint8_t>(n << 4));
    } else {
      out_->back() = static_cast<uint8_t>(out_->back() | n);
    }
    high_ = !high_;
  }
  size_t NibblesWithNext(size_t more) const { return out_->size() * 2 - (high_ ? 0 : 1) + more; }

 private:
  std::vector<uint8_t>* out_;
  bool high_ = true;
};

// Lines of 78 to 80 columns in which about 70 per cent of the characters are the 15 commonest
// (as in English text): such lines fill the block with close to 790 lines.
std::vector<std::string> MakeLines(unsigned seed) {
  static const char kCommon[] = " etaoinshrdlucm";
  static const char kOther[] =
      "fgpwybvkxjqzETAOINSHRDLUCMFGPWYBVKXJQZ0123456789.,;:!?-()'\"/#%&*+=<>[]";
  std::mt19937 rng(seed);
  std::vector<std::string> lines;
  for (int n = 0; n < format::kMaxLines; ++n) {
    std::string line;
    size_t width = 78 + rng() % 3;
    while (line.size() < width) {
      if (rng() % 100 < 70) {
        line += kCommon[rng() % (sizeof kCommon - 1)];
      } else {
        line += kOther[rng() % (sizeof kOther - 1)];
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// Encodes lines (each with its line end) until the block holds kBlockSize bytes or the table's
// 790 lines; what room is left holds an unfinished line, never stored, so the block is full.
Block Encode(const std::vector<std::string>& lines, bool escape_all) {
  Block block;
  std::array<int, 256> counts{};
  for (const std::string& line : lines) {
    for (unsigned char c : line)
      ++counts[c];
    ++counts[format::kEndOfLine];
  }
  std::array<int, 256> order{};
  for (int i = 0; i < 256; ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  std::array<int, 256> nibble{};
  nibble.fill(-1);
  for (int i = 0; i < format::kSymbolCount; ++i) {
    block.symbols[i] = static_cast<uint8_t>(order[i]);
    if (!escape_all) nibble[order[i]] = i;
  }
  NibbleWriter out(&block.bytes);
  auto put = [&](uint8_t c) {
    if (nibble[c] >= 0) {
      out.Put(static_cast<uint8_t>(nibble[c]));
    } else {
      out.Put(15);
      out.Put(c >> 4);
      out.Put(c & 15);
    }
  };
  auto cost = [&](uint8_t c) { return nibble[c] >= 0 ? 1u : 3u; };
  const size_t limit = kBlockSize * 2;
  for (const std::string& line : lines) {
    if (out.NibblesWithNext(0) + cost(format::kEndOfLine) > limit) break;
    for (unsigned char c : line) {
      if (out.NibblesWithNext(cost(c) + cost(format::kEndOfLine)) > limit) break;
      put(c);
    }
    put(format::kEndOfLine);
    ++block.lines;
  }
  // Fill what is left with an unfinished line (never stored), then pad the last nibble.
  while (out.NibblesWithNext(cost(' ')) <= limit)
    put(' ');
  while (block.bytes.size() < kBlockSize || out.NibblesWithNext(0) % 2 != 0)
    out.Put(15);
  block.bytes.resize(kBlockSize);
  return block;
}

void RunDecode(benchmark::State& state, const Block& block) {
  decode::AllocateLineTable();
  for (auto _ : state) {
    decode::DecodeSection(block.bytes.data(), static_cast<uint16_t>(block.bytes.size()),
                          block.symbols.data());
    benchmark::DoNotOptimize(decode::LineCount);
    benchmark::ClobberMemory();
  }
  if (decode::LineCount != block.lines) {
    state.SkipWithError("the block did not decode to the lines written into it");
  }
  decode::ReleaseLineTable();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(block.bytes.size()));
  state.counters["lines"] = block.lines;
}

void BM_DecodeTextBlock(benchmark::State& state) {
  static const Block block = Encode(MakeLines(790), false);
  RunDecode(state, block);
}
BENCHMARK(BM_DecodeTextBlock)->Unit(benchmark::kMicrosecond);

void BM_DecodeAllEscaped(benchmark::State& state) {
  static const Block block = Encode(MakeLines(790), true);
  RunDecode(state, block);
}
BENCHMARK(BM_DecodeAllEscaped)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
