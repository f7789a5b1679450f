// tests/platform/posix/files_test.cpp - the POSIX file services the core relies on.
#include "platform/platform.hpp"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The print-to-disk name test creates and deletes a file only when the name is free; a file
// that appears between its look and its create must come through untouched.
TEST(Files, CreateFileNeverEmptiesAnExistingFile) {
  char dir_template[] = "/tmp/selfdoc-files-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string path = std::string(dir_template) + "/taken.txt";
  std::ofstream(path, std::ios::binary) << "someone's text";

  platform::File file;
  const int error = platform::CreateFile(path.c_str(), &file);
  EXPECT_TRUE(platform::NameTaken(error));
  EXPECT_EQ(Slurp(path), "someone's text");

  std::remove(path.c_str());
  ASSERT_EQ(platform::CreateFile(path.c_str(), &file), 0);
  EXPECT_EQ(platform::CloseFile(&file), 0);
  EXPECT_TRUE(platform::FileExists(path.c_str()));
  EXPECT_EQ(platform::EraseFile(path.c_str()), 0);
  EXPECT_FALSE(platform::NameTaken(0));
  std::remove(dir_template);
}

namespace fs = std::filesystem;

// A folder of its own for each case, removed afterwards.
class ReplacementTest : public ::testing::Test {
 public:
  void SetUp() override {
    char dir_template[] = "/tmp/selfdoc-replace-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.insert(e.path().filename().string());
    return names;
  }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(At(name), std::ios::binary) << text;
  }
  std::string dir_;
};

struct RefusalCase {
  const char* what;
  const char* name;                                       // as given, under the folder
  std::function<bool(const ReplacementTest&)> make;       // false: cannot be made here
  int error;                                              // what CreateReplacement returns
  std::function<void(const ReplacementTest&)> unchanged;  // what must be as it was
};

// Each name that may not be replaced is refused by CreateReplacement itself, whatever the
// viewer's look before it saw: nothing is opened through a link, nothing emptied or made.
TEST_F(ReplacementTest, RefusesWhatMayNotBeReplaced) {
  const RefusalCase cases[] = {
      {"a read-only file", "ro.txt",
       [](const ReplacementTest& t) {
         t.Put("ro.txt", "read-only");
         return ::chmod(t.At("ro.txt").c_str(), 0444) == 0;
       },
       EACCES, [](const ReplacementTest& t) { EXPECT_EQ(Slurp(t.At("ro.txt")), "read-only"); }},
      {"a directory", "sub",
       [](const ReplacementTest& t) { return ::mkdir(t.At("sub").c_str(), 0755) == 0; }, EISDIR,
       [](const ReplacementTest& t) { EXPECT_TRUE(fs::is_empty(t.At("sub"))); }},
      {"a name ending in a slash", "sub/",
       [](const ReplacementTest& t) { return ::mkdir(t.At("sub").c_str(), 0755) == 0; }, EISDIR,
       [](const ReplacementTest& t) { EXPECT_TRUE(fs::is_empty(t.At("sub"))); }},
      {"a link to a writable file", "link.txt",
       [](const ReplacementTest& t) {
         t.Put("target.txt", "kept");
         return ::symlink("target.txt", t.At("link.txt").c_str()) == 0;
       },
       ELOOP,
       [](const ReplacementTest& t) {
         EXPECT_EQ(Slurp(t.At("target.txt")), "kept");
         EXPECT_TRUE(fs::is_symlink(t.At("link.txt")));
       }},
      {"a link to a read-only file", "link.txt",
       [](const ReplacementTest& t) {
         t.Put("ro.txt", "read-only");
         return ::chmod(t.At("ro.txt").c_str(), 0444) == 0 &&
                ::symlink("ro.txt", t.At("link.txt").c_str()) == 0;
       },
       ELOOP, [](const ReplacementTest& t) { EXPECT_EQ(Slurp(t.At("ro.txt")), "read-only"); }},
      {"a dangling link", "dangling",
       [](const ReplacementTest& t) {
         return ::symlink("made-by-the-link", t.At("dangling").c_str()) == 0;
       },
       ELOOP, [](const ReplacementTest& t) { EXPECT_FALSE(fs::exists(t.At("made-by-the-link"))); }},
      {"a pipe without a reader", "pipe",
       [](const ReplacementTest& t) { return ::mkfifo(t.At("pipe").c_str(), 0644) == 0; }, ENXIO,
       [](const ReplacementTest& t) { EXPECT_TRUE(fs::is_fifo(t.At("pipe"))); }},
      {"a read-only device node", "null",
       [](const ReplacementTest& t) {
         return ::mknod(t.At("null").c_str(), S_IFCHR | 0444, makedev(1, 3)) == 0;
       },
       EACCES, [](const ReplacementTest& t) { EXPECT_TRUE(fs::is_character_file(t.At("null"))); }},
      {"a folder that does not exist", "missing/x.txt", [](const ReplacementTest&) { return true; },
       ENOENT, [](const ReplacementTest&) {}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    if (!c.make(*this)) {
      EXPECT_EQ(errno, EPERM) << "could not make " << c.name;
      continue;
    }
    // The superuser's access test passes every mode; the read-only device is then written to.
    if (geteuid() == 0 && std::string(c.name) == "null") continue;
    const std::set<std::string> before = Names();
    platform::File file;
    EXPECT_EQ(platform::CreateReplacement(At(c.name).c_str(), &file), c.error)
        << std::strerror(c.error);
    EXPECT_EQ(file.handle, -1);
    c.unchanged(*this);
    EXPECT_EQ(Names(), before) << "nothing is left behind";
    // A refusal leaves no replacement open: the next one can start.
    platform::File next;
    ASSERT_EQ(platform::CreateReplacement(At("free.txt").c_str(), &next), 0);
    platform::DiscardReplacement(&next);
    EXPECT_EQ(Names(), before);
  }
}

// A file replaced keeps its mode; until the commit the old text stands under the name, and a
// discarded replacement leaves it; one replacement at a time.
TEST_F(ReplacementTest, ReplacesAPlainFileWholeOrNotAtAll) {
  Put("doc.txt", "old");
  ASSERT_EQ(::chmod(At("doc.txt").c_str(), 0640), 0);
  platform::File file;
  ASSERT_EQ(platform::CreateReplacement(At("doc.txt").c_str(), &file), 0);
  platform::File second;
  EXPECT_EQ(platform::CreateReplacement(At("other.txt").c_str(), &second), EBUSY);
  ASSERT_EQ(platform::WriteBytes(file, "new text", 8), 0);
  EXPECT_EQ(Slurp(At("doc.txt")), "old");
  EXPECT_EQ(Names().size(), 2u) << "the temporary stands beside the name";
  ASSERT_EQ(platform::CommitReplacement(&file), 0);
  EXPECT_EQ(Slurp(At("doc.txt")), "new text");
  EXPECT_EQ(Names(), (std::set<std::string>{"doc.txt"}));
  struct stat st;
  ASSERT_EQ(::stat(At("doc.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ASSERT_EQ(platform::CreateReplacement(At("doc.txt").c_str(), &file), 0);
  ASSERT_EQ(platform::WriteBytes(file, "lost", 4), 0);
  platform::DiscardReplacement(&file);
  EXPECT_EQ(Slurp(At("doc.txt")), "new text");
  EXPECT_EQ(Names(), (std::set<std::string>{"doc.txt"}));
}

// The entry is renamed over in the folder looked at: a link swapped in for the file after the
// replacement was opened is replaced itself, and the file it points to is not written.
TEST_F(ReplacementTest, ALinkSwappedInMeanwhileIsNotWrittenThrough) {
  Put("doc.txt", "old");
  Put("victim.txt", "the victim");
  ASSERT_EQ(::chmod(At("victim.txt").c_str(), 0444), 0);
  platform::File file;
  ASSERT_EQ(platform::CreateReplacement(At("doc.txt").c_str(), &file), 0);
  ASSERT_EQ(::unlink(At("doc.txt").c_str()), 0);
  ASSERT_EQ(::symlink("victim.txt", At("doc.txt").c_str()), 0);
  ASSERT_EQ(platform::WriteBytes(file, "new", 3), 0);
  ASSERT_EQ(platform::CommitReplacement(&file), 0);
  EXPECT_EQ(Slurp(At("victim.txt")), "the victim");
  EXPECT_FALSE(fs::is_symlink(At("doc.txt")));
  EXPECT_EQ(Slurp(At("doc.txt")), "new");
}

// A pipe with a reader is written to in place, never replaced or emptied by name.
TEST_F(ReplacementTest, APipeWithAReaderIsWrittenTo) {
  ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0644), 0);
  const int reader = ::open(At("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  platform::File file;
  ASSERT_EQ(platform::CreateReplacement(At("pipe").c_str(), &file), 0);
  ASSERT_EQ(platform::WriteBytes(file, "line\r\n", 6), 0);
  ASSERT_EQ(platform::CommitReplacement(&file), 0);
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 6);
  EXPECT_STREQ(got, "line\r\n");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(At("pipe")));
  EXPECT_EQ(Names(), (std::set<std::string>{"pipe"}));
}

// The name test's file is erased where it was made: a folder of the name swapped for a link to
// another folder meanwhile, or the file swapped for another, leaves that other file alone.
TEST_F(ReplacementTest, TheNameTestErasesOnlyTheFileItMade) {
  fs::create_directory(At("mine"));
  fs::create_directory(At("theirs"));
  ASSERT_EQ(::symlink("mine", At("via").c_str()), 0);
  platform::File file;
  ASSERT_EQ(platform::CreateFile(At("via/x.txt").c_str(), &file), 0);
  ASSERT_EQ(platform::CloseFile(&file), 0);
  ASSERT_TRUE(fs::exists(At("mine/x.txt")));
  ASSERT_EQ(::unlink(At("via").c_str()), 0);
  ASSERT_EQ(::symlink("theirs", At("via").c_str()), 0);
  Put("theirs/x.txt", "someone else's");
  EXPECT_EQ(platform::EraseFile(At("via/x.txt").c_str()), 0);
  EXPECT_FALSE(fs::exists(At("mine/x.txt")));
  EXPECT_EQ(Slurp(At("theirs/x.txt")), "someone else's");

  ASSERT_EQ(platform::CreateFile(At("y.txt").c_str(), &file), 0);
  ASSERT_EQ(platform::CloseFile(&file), 0);
  // Moved aside, not removed, so that the new file cannot get its number.
  ASSERT_EQ(::rename(At("y.txt").c_str(), At("aside.txt").c_str()), 0);
  Put("y.txt", "put in its place");
  EXPECT_EQ(platform::EraseFile(At("y.txt").c_str()), ESTALE);
  EXPECT_EQ(Slurp(At("y.txt")), "put in its place");
}

}  // namespace
