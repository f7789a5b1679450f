// tests/authoring/split_test.cpp - the splitter's own count of a section's block against the
// encoder, and the cuts of texts with headings of several ranks.
#include "authoring/split.hpp"

#include <gtest/gtest.h>

#include "authoring/encoder.hpp"
#include "authoring/error.hpp"

namespace {

using authoring::SourceLine;

bool Encodes(const std::vector<SourceLine>& lines, size_t n) {
  try {
    authoring::EncodeSection(std::vector<SourceLine>(lines.begin(), lines.begin() + n), "t");
    return true;
  } catch (const authoring::Error&) {
    return false;
  }
}

// Lines of 80 characters drawn from `alphabet` bytes: the more there are, the more of them are
// escaped (three nibbles each), and the fewer lines fit 50000 bytes.
std::vector<SourceLine> Text(int alphabet, size_t lines) {
  std::vector<SourceLine> out;
  unsigned seed = 7;
  for (size_t i = 0; i < lines; ++i) {
    SourceLine line;
    for (int c = 0; c < 80; ++c) {
      seed = seed * 1103515245u + 12345u;
      line.text.push_back(static_cast<char>(32 + (seed >> 16) % static_cast<unsigned>(alphabet)));
    }
    out.push_back(line);
  }
  return out;
}

TEST(PartFits, AgreesWithTheEncoderAtTheBlockLimit) {
  struct Case {
    int alphabet;
    size_t first, last;  // line counts tried; the block passes 50000 bytes in between
  };
  const Case cases[] = {{200, 410, 460}, {100, 430, 480}, {40, 520, 570}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alphabet);
    std::vector<SourceLine> lines = Text(c.alphabet, c.last);
    EXPECT_TRUE(authoring::PartFits(lines, 0, c.first));
    EXPECT_FALSE(authoring::PartFits(lines, 0, c.last));
    for (size_t n = c.first; n <= c.last; ++n)
      ASSERT_EQ(authoring::PartFits(lines, 0, n), Encodes(lines, n)) << n << " lines";
  }
  // 791 short lines make a small block but one line too many.
  std::vector<SourceLine> many(791, SourceLine{"x", 1, {}, 1});
  EXPECT_TRUE(authoring::PartFits(many, 0, 790));
  EXPECT_FALSE(authoring::PartFits(many, 0, 791));
}

std::vector<SourceLine> LinesOf(const std::vector<std::string>& texts) {
  std::vector<SourceLine> out;
  for (const std::string& t : texts)
    out.push_back({t, static_cast<int>(out.size()) + 1, {}, 1});
  return out;
}

// An entry too long for a section is cut at its own lower headings before it is cut by size.
TEST(SplitText, ALongEntryIsCutAtItsLowerHeadings) {
  std::vector<std::string> texts = {"Big", "==="};
  for (const char* sub : {"One", "Two", "Three"}) {
    texts.insert(texts.end(), {"", sub, "---"});
    texts.insert(texts.end(), 300, "text");
  }
  texts.insert(texts.end(), {"", "Small", "====="});
  texts.insert(texts.end(), 10, "text");
  authoring::SplitRule rule;
  authoring::SplitResult r = authoring::SplitText(LinesOf(texts), "T", rule, "t");
  std::vector<std::string> titles;
  for (const authoring::TextPart& p : r.parts)
    titles.push_back(p.title);
  // Big (3 lines), One and Two (303 each) share a section; Three and Small the next.
  EXPECT_EQ(titles, (std::vector<std::string>{"Big", "Three"}));
  EXPECT_EQ(r.parts[0].end, 3u + 303 + 303);
  EXPECT_EQ(r.how, authoring::SplitHow::kHeadingsPacked);
  EXPECT_FALSE(r.fits_one);
}

}  // namespace
