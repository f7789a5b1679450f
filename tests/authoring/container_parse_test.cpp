// tests/authoring/container_parse_test.cpp - the tool's reading of damaged documents: for each
// damage, exactly what ParseDocument reports, and whether the viewer would open the file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "authoring/container.hpp"
#include "format/format.hpp"
#include "tests/support/document_builder.hpp"

namespace {

using test_support::Bytes;
using test_support::DocumentSpec;
using Strings = std::vector<std::string>;

// Length of the stub and, with it, the DocumentOffset stamped there: the document starts at byte
// 1000. The expected positions further down count from it, such as 1071 for the first block.
constexpr uint32_t kOffset = 1000;

// Two sections behind a stamped stub of 1000 bytes, with a trailer that holds.
DocumentSpec TwoSections() {
  // No block positions or sizes are set here, so a case that sets one overrides just that field
  // and the rest of the layout stays sound.
  DocumentSpec d;
  d.stub = test_support::MarkedStub(kOffset);
  d.sections = {test_support::TextSection("A", {"one", "two"}),
                test_support::TextSection("B", {"three"})};
  return d;
}

// The lines can be replaced because some damages lie in the text itself, such as too many lines or
// one that is too long.
DocumentSpec OneSection(std::vector<std::string> lines = {"only", "lines"}) {
  DocumentSpec d;
  d.stub = test_support::MarkedStub(kOffset);
  d.sections = {test_support::TextSection("Only", lines)};
  return d;
}

// Builds a fresh spec, lets the case change it, and only then turns it into bytes. The trailer
// therefore fits the damaged bytes, and a case reports its own damage without a checksum problem
// on top. Damage to the trailer itself has to be done on the finished bytes.
Bytes Multi(const std::function<void(DocumentSpec*)>& change) {
  DocumentSpec d = TwoSections();
  change(&d);
  return test_support::MultiSectionDocument(d);
}

// The change runs after the lines have been encoded, so it can resize the block or append raw
// bytes to it.
Bytes One(const std::function<void(DocumentSpec*)>& change,
          std::vector<std::string> lines = {"only", "lines"}) {
  DocumentSpec d = OneSection(lines);
  change(&d);
  return test_support::OneSectionDocument(d);
}

// The size of the sound two-section file: the damages below do not change it.
size_t MultiSize() {
  return Multi([](DocumentSpec*) {}).size();
}

// One damaged file and the full report expected for it. In the table, a case with notes alone
// stays readable and opens, while a problem may cost either, both or neither.
struct ParseCase {
  const char* name;
  Bytes file;
  std::optional<uint32_t> offset;  // nullopt: the stamp is looked for
  Strings problems;
  Strings notes;
  // Whether the tool could read the document, which is separate from opens: a BlockSize of 50001
  // leaves the file readable although the viewer refuses it. No case here opens without being
  // readable.
  bool readable;
  bool opens;
};

std::vector<ParseCase> Cases() {
  // Cases that aim at the end of the file count back from n, so it must be the size of the very
  // file they damage.
  const size_t n = MultiSize();
  const Bytes sound = Multi([](DocumentSpec*) {});
  Bytes zero_trailer = sound;
  // The trailer is the last four bytes. Zeroing it here, after building, keeps the builder from
  // writing a matching sum.
  std::memset(zero_trailer.data() + n - 4, 0, 4);
  // Taken from the sound file but expected for the zeroed one as well, which works only because
  // the trailer's own bytes do not enter the sum.
  const std::string sum = std::to_string(format::Checksum(sound.data(), n));
  Bytes two_markers = test_support::MarkedStub(kOffset);
  // A second marker in the stub, with a wrong offset behind it: the first is the stub's.
  std::memcpy(two_markers.data() + 500, two_markers.data(), format::kDocumentOffsetStampSize);
  two_markers[500 + 16] = 0x55;
  DocumentSpec second_marker = TwoSections();
  second_marker.stub = two_markers;
  // Same length as the marked stub, so the document still starts at 1000 and only the marker to
  // find it by is gone.
  Bytes unmarked_stub = test_support::PlainStub(kOffset, 0);
  DocumentSpec unmarked = TwoSections();
  unmarked.stub = unmarked_stub;
  DocumentSpec small = OneSection();
  // A stub of 600 bytes brings the whole file below the 1029 bytes the self-check needs, while its
  // stamp still leads to the document.
  small.stub = test_support::MarkedStub(600);
  const Bytes small_file = test_support::OneSectionDocument(small);
  // One line more than the 790 the viewer keeps, so the case sits right at the limit.
  const std::vector<std::string> lines791(791, "x");
  // The parentheses matter: with braces this would be a string of two characters, not 100 times L.
  const std::string long_line(100, 'L');

  return {
      {"sound", sound, std::nullopt, {}, {}, true, true},
      {"sound, the offset given", sound, kOffset, {}, {}, true, true},
      {"a trailer of zeros",
       zero_trailer,
       std::nullopt,
       {"the checksum does not hold: the trailer says 0, the bytes sum to " + sum},
       {},
       true,
       true},
      {"shorter than the self-check needs",
       small_file,
       std::nullopt,
       {"the file has " + std::to_string(small_file.size()) +
        " bytes; the self-check needs at least 1029"},
       {},
       true,
       true},
      {"the second of two markers is not the stub's",
       test_support::MultiSectionDocument(second_marker),
       std::nullopt,
       {},
       {},
       true,
       true},
      {"no marker",
       test_support::MultiSectionDocument(unmarked),
       std::nullopt,
       {"no stamped DocumentOffset found (not a selfdoc document, or its stub was changed); "
        "give --offset"},
       {},
       false,
       false},
      {"DocumentOffset at the end",
       sound,
       static_cast<uint32_t>(n),
       {"DocumentOffset " + std::to_string(n) + " lies at or past the end of the file (" +
        std::to_string(n) + " bytes)"},
       {},
       false,
       false},
      {"SectionCount 0",
       Multi([](DocumentSpec* d) { d->count = 0; }),
       std::nullopt,
       {"SectionCount is 0: no document"},
       {},
       false,
       false},
      {"SectionCount 251",
       Multi([](DocumentSpec* d) { d->count = 251; }),
       std::nullopt,
       {"SectionCount is 251; a document holds at most 250 sections"},
       {},
       false,
       false},
      {"one section: the record cut short",
       One([](DocumentSpec* d) { d->cut = 30; }),
       std::nullopt,
       {"the section record is cut short by the end of the file"},
       {},
       false,
       false},
      // count and record, less 2 bytes, then the trailer: 70 bytes behind DocumentOffset
      {"one section: no room for the trailer",
       One([](DocumentSpec* d) { d->cut = 66; }),
       std::nullopt,
       {"the file ends before the block and the trailer (70 bytes behind DocumentOffset, at "
        "least 72 needed)"},
       {},
       false,
       false},
      {"one section: a block of 50001 bytes",
       One([](DocumentSpec* d) { d->sections[0].block.resize(50001, 0x11); }),
       std::nullopt,
       {"the block runs to the trailer and so has 50001 bytes; at most 50000 fit"},
       {},
       false,
       false},
      {"one section: the record's own position and size",
       One([](DocumentSpec* d) {
         // With a single section the block follows the record and runs to the trailer, so these
         // two fields locate nothing. Wrong values give a note, and the text is still read.
         d->sections[0].block_position = 7;
         d->sections[0].block_size = 9;
       }),
       std::nullopt,
       {},
       {"section 1: the record's own block position and size (7, 9) are not the block's; the "
        "viewer does not read them"},
       true,
       true},
      {"the header cut short",
       Multi([](DocumentSpec* d) { d->cut = 30; }),
       std::nullopt,
       {"the document header is cut short by the end of the file"},
       {},
       false,
       false},
      {"the table past the end",
       Multi([&](DocumentSpec* d) { d->table_position = static_cast<uint32_t>(n); }),
       std::nullopt,
       {"the section table (2 records at " + std::to_string(n) + ") runs past the end of the file"},
       {},
       false,
       false},
      {"a BlockSize over 50000",
       Multi([](DocumentSpec* d) { d->sections[0].block_size = 50001; }),
       std::nullopt,
       {"section 1: BlockSize 50001 is larger than 50000"},
       {},
       true,
       false},
      {"a block past the end",
       Multi([](DocumentSpec* d) { d->sections[1].block_position = 0xFFFFFF00; }),
       std::nullopt,
       {"section 2: the block (" + std::to_string(TwoSections().sections[1].block.size()) +
        " bytes at 4294967040) runs past the end of the file"},
       {},
       true,
       true},
      {"a block into the trailer",
       Multi([&](DocumentSpec* d) {
         // The trailer starts at n - 4, so a block of two bytes at n - 5 takes the last byte
         // before it and the first byte of it. It stays inside the file, which keeps this apart
         // from the case of a block past the end.
         d->sections[1].block_position = static_cast<uint32_t>(n - 5);
         d->sections[1].block_size = 2;
       }),
       std::nullopt,
       {"section 2: the block runs into the checksum trailer"},
       {"section 2: text after the last line end; the viewer drops it"},
       true,
       true},
      // Its one byte is SectionCount, 2: nibbles 0 and 2, "o" and "e" of the section's table.
      {"a block in front of the blocks",
       Multi([](DocumentSpec* d) {
         // The blocks start at 1071, so position 1000 lies inside the file but 71 bytes too early.
         // That earns a note, not a problem.
         d->sections[0].block_position = kOffset;
         d->sections[0].block_size = 1;
       }),
       std::nullopt,
       {},
       {"section 1: the block lies in front of the sections' area",
        "section 1: text after the last line end; the viewer drops it"},
       true,
       true},
      {"791 lines",
       One([](DocumentSpec*) {}, lines791),
       std::nullopt,
       {"section 1: the block holds 791 lines; the viewer keeps the first 790"},
       {},
       true,
       true},
      {"a line of 100 characters",
       One([](DocumentSpec*) {}, {"short", long_line}),
       std::nullopt,
       {},
       {"section 1: a line of 100 characters; the viewer keeps 81 of them"},
       true,
       true},
      {"text after the last line end",
       One([](DocumentSpec* d) { d->sections[0].block.push_back(0x00); }),
       std::nullopt,
       {},
       {"section 1: text after the last line end; the viewer drops it"},
       true,
       true},
  };
}

// The lists are compared whole, so a missing, extra, reordered or reworded message fails the case.
TEST(ParseDocument, EachDamageGivesItsOwnReport) {
  for (const ParseCase& c : Cases()) {
    // The cases share one loop, and this puts the name of the failing one into the output.
    SCOPED_TRACE(c.name);
    const authoring::ParsedDocument d = authoring::ParseDocument(c.file, c.offset);
    EXPECT_EQ(d.problems, c.problems);
    EXPECT_EQ(d.notes, c.notes);
    EXPECT_EQ(d.readable, c.readable);
    EXPECT_EQ(d.opens, c.opens);
  }
}

// Sets fields in the header and in the second section only, then checks that each value comes back
// from the place it was written to.
TEST(ParseDocument, ReadsTheFieldsOfASoundDocument) {
  DocumentSpec spec = TwoSections();
  spec.header.title = "Handbook";
  // Fills the room behind the title, so reading past its end would show up as extra characters
  // after Handbook.
  spec.header.title_filler = 'X';
  spec.header.title_fg = 14;
  spec.header.backdrop_char = 177;
  spec.sections[1].record.print_enabled = 0;
  spec.sections[1].record.status_bg = 4;
  const authoring::ParsedDocument d =
      authoring::ParseDocument(test_support::MultiSectionDocument(spec), std::nullopt);
  EXPECT_TRUE(d.offset_stamped);
  EXPECT_EQ(d.offset, kOffset);
  EXPECT_EQ(d.section_count, 2);
  EXPECT_EQ(d.title, "Handbook");
  EXPECT_EQ(d.title_colors.fg, 14);
  EXPECT_EQ(d.backdrop_char, 177);
  // Must be an ASSERT, since the lines below index both sections and would read out of bounds if
  // fewer came back.
  ASSERT_EQ(d.sections.size(), 2u);
  EXPECT_EQ(d.sections[0].title, "A");
  EXPECT_EQ(d.sections[0].block_position, kOffset + 71);
  EXPECT_EQ(d.sections[0].decoded.lines, (Strings{"one", "two"}));
  EXPECT_EQ(d.sections[1].title, "B");
  EXPECT_EQ(d.sections[1].print_enabled, 0);
  EXPECT_EQ(d.sections[1].status_colors.bg, 4);
  EXPECT_EQ(d.sections[1].decoded.lines, (Strings{"three"}));
  EXPECT_TRUE(d.checksum_known);
  // Compares the two sums with each other instead of a fixed number, so the test survives changes
  // to the sample text.
  EXPECT_EQ(d.stored_checksum, d.computed_checksum);
}

}  // namespace
