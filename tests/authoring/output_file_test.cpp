// tests/authoring/output_file_test.cpp - what each kind of output name leaves behind after a
// build, and a build ended by a signal while it writes.
#include "authoring/output_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "authoring/cli.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using authoring_test::ReadBytes;
using authoring_test::TempDir;
using authoring_test::WriteFile;
using authoring_test::WriteStub;

std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

mode_t CurrentUmask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteStub(dir_ / "stub");
    WriteFile(dir_ / "in.txt", "Some text.\n");
    WriteFile(dir_ / "m.ini", "[document]\ntitle = T\n");
    // The document the build makes, written somewhere else, for comparison.
    Outcome ref = Build({"-o", other_ / "ref", dir_ / "in.txt"});
    ASSERT_EQ(ref.code, 0) << ref.err;
    document_ = ReadText(other_ / "ref");
  }
  Outcome Build(std::vector<std::string> args) {
    args.insert(args.begin(), {"build", "--stub", dir_ / "stub"});
    std::ostringstream out, err;
    int code = authoring::RunSelfdoc(args, out, err, "/nonexistent/selfdoc");
    return {code, out.str(), err.str()};
  }
  // The folder holds exactly these names: nothing temporary is left behind.
  void ExpectNames(std::set<std::string> names) {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      found.insert(e.path().filename().string());
    EXPECT_EQ(found, names);
  }

  TempDir dir_;
  TempDir other_;
  std::string document_;
};

struct OutputCase {
  const char* name;
  std::function<bool(const TempDir&)> make;  // false: the case cannot be set up here
  std::vector<std::string> args;             // after -o; "@" is replaced by the folder
  int code;
  const char* says;  // part of the error, when refused
  std::function<void(const TempDir&, const std::string& document, const Outcome&)> left;
  std::set<std::string> names;  // what the folder holds afterwards
};

bool Link(const TempDir& d, const std::string& target, const std::string& name) {
  return symlink(target.c_str(), (d / name).c_str()) == 0;
}

bool IsLinkTo(const TempDir& d, const std::string& name, const std::string& target) {
  std::error_code ec;
  return fs::is_symlink(d / name, ec) && fs::read_symlink(d / name, ec) == target;
}

const std::set<std::string> kInputs = {"stub", "in.txt", "m.ini"};
std::set<std::string> With(std::initializer_list<std::string> more) {
  std::set<std::string> names = kInputs;
  names.insert(more);
  return names;
}

const OutputCase kOutputCases[] = {
    {"a new file",
     [](const TempDir&) { return true; },
     {"@/doc", "@/in.txt"},
     0,
     "",
     [](const TempDir& d, const std::string& doc, const Outcome&) {
       EXPECT_EQ(ReadText(d / "doc"), doc);
       struct stat st;
       ASSERT_EQ(stat((d / "doc").c_str(), &st), 0);
       EXPECT_NE(st.st_mode & 0100, 0u) << "a document is executable";
     },
     With({"doc"})},
    {"a link to a file: the file is written, the link stays",
     [](const TempDir& d) {
       WriteFile(d / "target", "old");
       return Link(d, "target", "doc");
     },
     {"@/doc", "@/in.txt"},
     0,
     "",
     [](const TempDir& d, const std::string& doc, const Outcome&) {
       EXPECT_TRUE(IsLinkTo(d, "doc", "target"));
       EXPECT_EQ(ReadText(d / "target"), doc);
     },
     With({"doc", "target"})},
    {"a dangling link: its target is made",
     [](const TempDir& d) { return Link(d, "made", "doc"); },
     {"@/doc", "@/in.txt"},
     0,
     "",
     [](const TempDir& d, const std::string& doc, const Outcome&) {
       EXPECT_TRUE(IsLinkTo(d, "doc", "made"));
       EXPECT_EQ(ReadText(d / "made"), doc);
     },
     With({"doc", "made"})},
    {"a device node: written to, never replaced",
     // The node of a device that takes no byte: the write fails as on a full disk.
     [](const TempDir& d) {
       return mknod((d / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
     },
     {"@/full", "@/in.txt"},
     1,
     "full: cannot be written: No space left on device",
     [](const TempDir& d, const std::string&, const Outcome&) {
       struct stat st;
       ASSERT_EQ(lstat((d / "full").c_str(), &st), 0);
       EXPECT_TRUE(S_ISCHR(st.st_mode));
       EXPECT_EQ(st.st_rdev, makedev(1, 7));
     },
     With({"full"})},
    {"a block device node: refused",
     [](const TempDir& d) {
       return mknod((d / "disk").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
     },
     {"@/disk", "@/in.txt"},
     1,
     "disk: is a block device (a disk or a partition); nothing is written to it",
     [](const TempDir& d, const std::string&, const Outcome&) {
       struct stat st;
       ASSERT_EQ(lstat((d / "disk").c_str(), &st), 0);
       EXPECT_TRUE(S_ISBLK(st.st_mode));
     },
     With({"disk"})},
    {"a folder: refused",
     [](const TempDir& d) { return mkdir((d / "doc").c_str(), 0755) == 0; },
     {"@/doc", "@/in.txt"},
     1,
     "doc: is a folder, not a file",
     [](const TempDir& d, const std::string&, const Outcome&) {
       EXPECT_TRUE(fs::is_directory(d / "doc"));
       EXPECT_TRUE(fs::is_empty(d / "doc"));
     },
     With({"doc"})},
    {"a read-only file: refused and left as it was",
     [](const TempDir& d) {
       WriteFile(d / "doc", "old");
       return chmod((d / "doc").c_str(), 0444) == 0;
     },
     {"@/doc", "@/in.txt"},
     1,
     "doc: is read-only",
     [](const TempDir& d, const std::string&, const Outcome&) {
       EXPECT_EQ(ReadText(d / "doc"), "old");
       struct stat st;
       ASSERT_EQ(stat((d / "doc").c_str(), &st), 0);
       EXPECT_EQ(st.st_mode & 07777, 0444u);
     },
     With({"doc"})},
    {"the input: refused",
     [](const TempDir&) { return true; },
     {"@/in.txt", "@/in.txt"},
     1,
     "in.txt: is an input (",
     [](const TempDir& d, const std::string&, const Outcome&) {
       EXPECT_EQ(ReadText(d / "in.txt"), "Some text.\n");
     },
     kInputs},
    {"the input through a link: refused",
     [](const TempDir& d) { return Link(d, "in.txt", "doc"); },
     {"@/doc", "@/in.txt"},
     1,
     "doc: is an input (",
     [](const TempDir& d, const std::string&, const Outcome&) {
       EXPECT_TRUE(IsLinkTo(d, "doc", "in.txt"));
       EXPECT_EQ(ReadText(d / "in.txt"), "Some text.\n");
     },
     With({"doc"})},
    {"the manifest: refused",
     [](const TempDir&) { return true; },
     {"@/m.ini", "--manifest", "@/m.ini", "@/in.txt"},
     1,
     "m.ini: is the manifest (",
     [](const TempDir& d, const std::string&, const Outcome&) {
       EXPECT_EQ(ReadText(d / "m.ini"), "[document]\ntitle = T\n");
     },
     kInputs},
    {"the stub: refused",
     [](const TempDir&) { return true; },
     {"@/stub", "@/in.txt"},
     1,
     "stub: is the viewer stub (",
     [](const TempDir& d, const std::string&, const Outcome&) {
       std::vector<uint8_t> stub = authoring_test::FakeStub();
       EXPECT_EQ(ReadBytes(d / "stub"), stub);
     },
     kInputs},
    {"-o -: standard output",
     [](const TempDir&) { return true; },
     {"-", "@/in.txt"},
     0,
     "",
     [](const TempDir&, const std::string& doc, const Outcome& r) { EXPECT_EQ(r.out, doc); },
     kInputs},
    {"a name of 250 characters",
     [](const TempDir&) { return true; },
     {"@/" + std::string(250, 'n'), "@/in.txt"},
     0,
     "",
     [](const TempDir& d, const std::string& doc, const Outcome&) {
       EXPECT_EQ(ReadText(d / std::string(250, 'n')), doc);
     },
     With({std::string(250, 'n')})},
};

TEST_F(OutputFileTest, WhatEachNameLeavesBehind) {
  for (const OutputCase& c : kOutputCases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    WriteStub(d / "stub");
    WriteFile(d / "in.txt", "Some text.\n");
    WriteFile(d / "m.ini", "[document]\ntitle = T\n");
    if (!c.make(d)) {
      // Only the superuser may make a device node; elsewhere the row is left out.
      if (errno != EPERM) ADD_FAILURE() << "could not set up: " << std::strerror(errno);
      continue;
    }
    std::vector<std::string> args = {"build", "--stub", d / "stub", "-o"};
    for (std::string a : c.args) {
      if (a.rfind("@/", 0) == 0) a = d / a.substr(2);
      args.push_back(a);
    }
    std::ostringstream out, err;
    Outcome r{authoring::RunSelfdoc(args, out, err, "/nonexistent/selfdoc"), out.str(), err.str()};
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.says[0] != 0) {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    c.left(d, document_, r);
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(d.path()))
      found.insert(e.path().filename().string());
    EXPECT_EQ(found, c.names);
  }
}

// A named pipe takes the document as a reader reads it, also through a link; it is still a
// pipe afterwards, and the link a link.
TEST_F(OutputFileTest, APipeIsWrittenToNotReplaced) {
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("pipe", (dir_ / "link").c_str()), 0);
  for (const char* name : {"pipe", "link"}) {
    SCOPED_TRACE(name);
    std::string got;
    std::thread reader([&] { got = ReadText(dir_ / "pipe"); });
    Outcome r = Build({"-o", dir_ / name, dir_ / "in.txt"});
    reader.join();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(got, document_);
    struct stat st;
    ASSERT_EQ(lstat((dir_ / "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    ExpectNames({"stub", "in.txt", "m.ini", "pipe", "link"});
  }
}

// A socket takes the document as a listener reads it, also when its name is longer than a
// socket address holds (it is reached through the object the name led to); it stays a socket.
TEST_F(OutputFileTest, ASocketIsWrittenToNotReplaced) {
  const std::string folder = dir_ / std::string(120, 'f');
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (const std::string& name : {dir_ / "sock", folder + "/sock"}) {
    SCOPED_TRACE(name.size());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // Bound from inside its folder, since the whole name does not fit an address.
    const std::string base = name.substr(name.rfind('/') + 1);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, base.c_str(), base.size() + 1);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(name.substr(0, name.rfind('/')).c_str()), 0);
    const int bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ASSERT_EQ(chdir(here), 0);
    ASSERT_EQ(bound, 0) << std::strerror(errno);
    ASSERT_EQ(listen(listener, 1), 0);
    std::string got;
    std::thread reader([&] {
      const int peer = accept(listener, nullptr, nullptr);
      char buffer[4096];
      ssize_t n;
      while (peer >= 0 && (n = read(peer, buffer, sizeof buffer)) > 0)
        got.append(buffer, static_cast<size_t>(n));
      if (peer >= 0) close(peer);
    });
    Outcome r = Build({"-o", name, dir_ / "in.txt"});
    if (r.code != 0) shutdown(listener, SHUT_RDWR);
    reader.join();
    close(listener);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(got, document_);
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
  }
}

// Extract goes the same way: a link's target is written, the document may not be the output.
TEST_F(OutputFileTest, ExtractWritesThroughALinkAndNeverOverTheDocument) {
  ASSERT_EQ(Build({"-o", dir_ / "doc", dir_ / "in.txt"}).code, 0);
  ASSERT_EQ(symlink("text", (dir_ / "link").c_str()), 0);
  std::ostringstream out, err;
  EXPECT_EQ(authoring::RunSelfdoc({"extract", dir_ / "doc", "-o", dir_ / "link"}, out, err, ""), 0)
      << err.str();
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(ReadText(dir_ / "text"), "Some text.\n");
  std::ostringstream out2, err2;
  EXPECT_EQ(authoring::RunSelfdoc({"extract", dir_ / "doc", "-o", dir_ / "doc"}, out2, err2, ""),
            authoring::kExitError);
  EXPECT_NE(err2.str().find("is the document"), std::string::npos) << err2.str();
  EXPECT_EQ(ReadText(dir_ / "doc"), document_);
}

// A file replaced keeps its owner, group and permissions, with the run bits of a document.
TEST_F(OutputFileTest, AReplacedFileKeepsItsOwnerAndMode) {
  WriteFile(dir_ / "doc", "old");
  ASSERT_EQ(chmod((dir_ / "doc").c_str(), 0640), 0);
  const bool give_away = geteuid() == 0 && chown((dir_ / "doc").c_str(), 1234, 5678) == 0;
  ASSERT_EQ(Build({"-o", dir_ / "doc", dir_ / "in.txt"}).code, 0);
  EXPECT_EQ(ReadText(dir_ / "doc"), document_);
  struct stat st;
  ASSERT_EQ(stat((dir_ / "doc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u | (0111 & ~CurrentUmask()));
  if (give_away) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
}

// A build ended by an end signal while its output is only a temporary file leaves nothing.
TEST(PendingFile, AnEndSignalRemovesTheTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir d;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(sig, SIG_DFL);
      authoring::PendingFile pending(d / "doc", 0755);
      pending.Write("part of a document");
      raise(sig);
      _exit(0);  // not reached: the signal ends the program
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(fs::is_empty(d.path()));
  }
}

// A new file is made only where nothing is: an entry that appears under the name before the
// rename (a link to someone's file) is neither replaced nor written through.
TEST(PendingFile, ANewFileIsNeverPutOverAnEntryThatAppeared) {
  TempDir d;
  WriteFile(d / "victim", "kept");
  try {
    authoring::PendingFile pending(d / "doc", 0644);
    pending.Write("the document");
    ASSERT_EQ(symlink("victim", (d / "doc").c_str()), 0);
    pending.Commit(true);
    ADD_FAILURE() << "the commit went over the link";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), d / "doc" + ": cannot be written: File exists");
  }
  EXPECT_TRUE(fs::is_symlink(d / "doc"));
  EXPECT_EQ(ReadText(d / "victim"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 2)
      << "no temporary is left";
}

// Past a file-size limit the write fails with its reason and the temporary file goes; the
// limit's signal does not end the program.
TEST(PendingFile, AFileSizeLimitIsAFailureNotAnEnd) {
  TempDir d;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::ostringstream unused;
    try {
      authoring::WriteOutputFile(d / "doc", std::string(1000, 'x'), authoring::OutputKind::kText,
                                 {}, unused);
    } catch (const std::exception& e) {
      _exit(std::string(e.what()) == d / "doc" + ": cannot be written: File too large" ? 0 : 2);
    }
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_empty(d.path()));
}

}  // namespace
