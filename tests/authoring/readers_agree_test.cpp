// tests/authoring/readers_agree_test.cpp - the tool's parser and the viewer's reader on the same
// damaged and sound documents: both open the file or both refuse it, and they read the same
// titles, settings and lines. The differential fuzz target tries the same on random bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/authoring/test_files.hpp"
#include "tests/support/document_builder.hpp"
#include "tests/support/readers.hpp"

namespace {

using test_support::Bytes;
using test_support::DocumentSpec;

// Where the document begins unless a case says otherwise. The stub is made with this same value,
// so the two cannot drift apart.
constexpr uint32_t kOffset = 1000;

// A sound document for the cases to damage. Each section has an empty line in the middle, and its
// number in the title and first line, so that sections read in the wrong order would show.
DocumentSpec Spec(int sections) {
  DocumentSpec d;
  d.stub = test_support::MarkedStub(kOffset);
  for (int i = 1; i <= sections; ++i)
    d.sections.push_back(test_support::TextSection(
        "Section " + std::to_string(i), {"Line one of " + std::to_string(i), "", "The end."}));
  return d;
}

// The change is applied to the description before the bytes are made from it, so a case names the
// field it spoils instead of a position in the file.
Bytes One(const std::function<void(DocumentSpec*)>& change) {
  DocumentSpec d = Spec(1);
  change(&d);
  return test_support::OneSectionDocument(d);
}

// The same with three sections and a header and table in front of the reader, which leaves a case
// room to spoil one section and keep its neighbours sound.
Bytes Multi(const std::function<void(DocumentSpec*)>& change) {
  DocumentSpec d = Spec(3);
  change(&d);
  return test_support::MultiSectionDocument(d);
}

// The member opens is the result expected of the viewer. The offset comes last with a default, so
// only the cases about DocumentOffset itself have to give one.
struct AgreeCase {
  const char* name;
  Bytes file;
  bool opens;
  uint32_t offset = kOffset;
};

// The cases sit on both sides of each limit: a block of 50000 bytes opens and one of 50001 does
// not. A BlockSize over the limit refuses the whole file, while a block position past the end
// still lets it open. Title lengths past their field do not prevent opening either.
std::vector<AgreeCase> Cases() {
  const auto none = [](DocumentSpec*) {};
  std::vector<std::string> many(791, "a line");
  return {
      {"one section", One(none), true},
      {"one section, an empty block", One([](DocumentSpec* d) { d->sections[0].block.clear(); }),
       true},
      {"one section, a title length past its field",
       One([](DocumentSpec* d) { d->sections[0].record.title_length = 200; }), true},
      {"one section, 791 lines",
       One([&](DocumentSpec* d) { d->sections[0] = test_support::TextSection("Many", many); }),
       true},
      {"one section, the record cut short", One([](DocumentSpec* d) { d->cut = 40; }), false},
      {"one section, no room for the trailer", One([](DocumentSpec* d) { d->cut = 66; }), false},
      {"one section, a block of 50001 bytes",
       One([](DocumentSpec* d) { d->sections[0].block.resize(50001, 0x11); }), false},
      {"one section, a block of exactly 50000 bytes",
       One([](DocumentSpec* d) { d->sections[0].block.resize(50000, 0x11); }), true},
      {"SectionCount 0", Multi([](DocumentSpec* d) { d->count = 0; }), false},
      {"SectionCount 251", Multi([](DocumentSpec* d) { d->count = 251; }), false},
      {"three sections", Multi(none), true},
      {"a document title length past its field",
       Multi([](DocumentSpec* d) { d->header.title_length = 255; }), true},
      {"the header cut short", Multi([](DocumentSpec* d) { d->cut = 50; }), false},
      {"the table past the end", Multi([](DocumentSpec* d) { d->table_position = 0xFFFFFF80; }),
       false},
      {"the table one byte short", Multi([](DocumentSpec* d) { d->cut = 71 + 3 * 3 + 3 * 67 - 1; }),
       false},
      {"a BlockSize of 50001", Multi([](DocumentSpec* d) { d->sections[2].block_size = 50001; }),
       false},
      {"a block past the end",
       Multi([](DocumentSpec* d) { d->sections[1].block_position = 0xFFFFFF00; }), true},
      {"a block that runs over the end",
       Multi([](DocumentSpec* d) { d->sections[0].block_size = 50000; }), true},
      {"a block inside the header", Multi([](DocumentSpec* d) {
         // The section's block is laid over the document's own first 71 bytes. They lie inside the
         // file, so it opens, and both readers must make the same lines of bytes that were never
         // meant as text.
         d->sections[0].block_position = kOffset;
         d->sections[0].block_size = 71;
       }),
       true},
      {"DocumentOffset past the end", Multi(none), false, 0xFFFFFFFF},
      {"DocumentOffset in the stub", Multi(none), false, 16},
  };
}

TEST(Readers, TheToolReadsADocumentAsTheViewerDoes) {
  authoring_test::TempDir dir;
  const std::string path = dir / "document";
  for (const AgreeCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test_support::WriteBytes(path, c.file));
    int code = 0;
    // The viewer reads the file from disk while the tool gets the same bytes from memory, so the
    // file must be written anew for each case before this call.
    const test_support::Seen viewer = test_support::ViewerReads(path, c.offset, &code);
    EXPECT_EQ(viewer.opens, c.opens) << "exit code " << code;
    if (!c.opens) {
      // A refusal must end with one of these two exit codes; any other means that the viewer
      // stopped for a different reason.
      EXPECT_TRUE(code == startup::kShortReadExit || code == startup::kDamagedDocumentExit) << code;
    }
    const test_support::Seen tool = test_support::ToolReads(c.file, c.offset);
    // A null pointer means that both saw the same; otherwise the text names what differs. The
    // comparison also runs for documents the viewer refuses. The message below is built only on
    // failure, so a null pointer is never printed.
    const char* difference = test_support::Difference(viewer, tool);
    EXPECT_EQ(difference, nullptr) << difference;
  }
}

}  // namespace
