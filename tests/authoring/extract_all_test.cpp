// tests/authoring/extract_all_test.cpp - `selfdoc extract --all`: the texts and manifest it
// writes build the very same document again.
#include "authoring/extract_all.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "authoring/cli.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::ReadBytes;
using authoring_test::TempDir;
using authoring_test::WriteFile;
using authoring_test::WriteStub;

// Returns the exit code unchecked, because one test below expects a usage error. When err is given
// it receives the error text of this run alone; standard output is dropped. No stub lies beside
// the made-up tool path, so the builds here name theirs with --stub.
int Selfdoc(const std::vector<std::string>& args, std::string* err = nullptr) {
  std::ostringstream out, errors;
  int code = authoring::RunSelfdoc(args, out, errors, "/nonexistent/selfdoc");
  if (err != nullptr) *err = errors.str();
  return code;
}

// Extracts doc, rebuilds it from the manifest with the stub and expects the same bytes.
void ExpectRoundTrip(const TempDir& dir, const std::string& doc, const std::string& stub) {
  std::string err;
  // A failed ASSERT leaves only this helper, not the test that called it. The rebuild depends on
  // the manifest written here, so there is no point in going on without it.
  ASSERT_EQ(Selfdoc({"extract", "--all", dir / "out", doc}, &err), 0) << err;
  ASSERT_EQ(Selfdoc({"build", "--stub", stub, "--manifest", dir / "out/manifest.ini", "-o",
                     dir / "again"},
                    &err),
            0)
      << err;
  // Exit code 0 would still allow a warning; an empty error text rules that out too.
  EXPECT_EQ(err, "");
  // The stub's bytes open the document, so the files can match only if stub is the one doc was
  // built with.
  EXPECT_EQ(ReadBytes(dir / "again"), ReadBytes(doc));
}

TEST(ExtractAll, TheBundledGuideBuildsAgainByteForByte) {
  const std::string guide = std::string(SELFDOC_BUILD_DIR) + "/selfdoc-guide";
  const std::string stub = std::string(SELFDOC_BUILD_DIR) + "/selfdoc-viewer";
  // Both paths lie in the build folder, so the guide has to be built before this test runs; if it
  // is absent, the test stops here and shows the path.
  ASSERT_TRUE(std::filesystem::exists(guide)) << guide;
  TempDir dir;
  ExpectRoundTrip(dir, guide, stub);
  // Pins down the naming of the extracted texts, and fails if the guide shrinks below eleven
  // sections.
  EXPECT_TRUE(std::filesystem::exists(dir / "out/section-011.txt"));
}

TEST(ExtractAll, AMenuDocumentWithColoursPrintSettingsAndEveryCharacter) {
  TempDir dir;
  WriteStub(dir / "stub");
  // Every byte a stored line can hold, 1 to 255 but the line end 234, as code page 437.
  std::string all;
  // Line feed, carriage return and tab are left out as well as 234, so 251 bytes remain.
  for (int b = 1; b < 256; ++b)
    if (b != 234 && b != '\n' && b != '\r' && b != '\t') all.push_back(static_cast<char>(b));
  std::string wrapped;
  // The 251 bytes become four lines of 60 and one of 11.
  for (size_t i = 0; i < all.size(); i += 60)
    wrapped += all.substr(i, 60) + "\n";
  // Empty lines and the blanks at both ends of a line must survive extraction, or the rebuilt
  // bytes would differ.
  WriteFile(dir / "bytes.txt", wrapped + "\n  blanks kept  \n\n");
  WriteFile(dir / "plain.txt", "plain\n");
  // Print is off for the document and on again for one section, and one section has its own
  // colours, so the extracted manifest has to carry settings per section as well as for the whole.
  WriteFile(dir / "m.ini",
            "[document]\ntitle = Caf\xC3\xA9 \xE2\x95\x90 menu\ntitle-colors = yellow on red\n"
            "backdrop-colors = 1,3\nbackdrop-char = 177\nprint = off\n\n"
            "[bytes.txt]\ntitle = Every byte \xE2\x99\xA5\ntext-colors = 15,4\n"
            "status-colors = 14,0\n\n[plain.txt]\nprint = on\n");
  std::string err;
  // The text holds bare bytes above 127, which are not UTF-8; --cp437 has them taken as they are.
  // The titles in the manifest are UTF-8 all the same.
  ASSERT_EQ(Selfdoc({"build", "--stub", dir / "stub", "--cp437", "--manifest", dir / "m.ini", "-o",
                     dir / "doc"},
                    &err),
            0)
      << err;
  ExpectRoundTrip(dir, dir / "doc", dir / "stub");

  // A one-section document too.
  ASSERT_EQ(Selfdoc({"build", "--stub", dir / "stub", "--print", "off", "-o", dir / "one",
                     dir / "plain.txt"}),
            0);
  // The first folder already holds out and again from the round trip above, so this one starts in
  // an empty folder.
  TempDir other;
  ExpectRoundTrip(other, dir / "one", dir / "stub");
}

TEST(ExtractAll, AllExcludesTheOneSectionOptions) {
  TempDir dir;
  // No file doc was made here, so the clash of options has to be found before the document is
  // read.
  EXPECT_EQ(Selfdoc({"extract", "--all", dir / "out", "--section", "2", dir / "doc"}),
            authoring::kExitUsage);
}

}  // namespace
