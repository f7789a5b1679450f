// tests/platform/linux/terminfo_test.cpp - the terminfo reader against the machine's own
// compiled files as infocmp shows them, the search of the folders, the built-in descriptions,
// and the expansion of parameterised strings.
#include "platform/linux/terminfo.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/terminfo_builtin.hpp"

#if defined(SELFDOC_HAVE_TINFO)
#include <term.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace platform::terminal;

constexpr const char* kTerms[] = {"xterm-256color",  "xterm", "screen", "tmux-256color",
                                  "linux",           "vt100", "vt220",  "rxvt-unicode-256color",
                                  "screen-256color", "ansi"};

// What infocmp prints of one capability: kind '=' (string), '#' (number), ' ' (flag) or '@'
// (cancelled), and the value as bytes.
struct Cap {
  char kind;
  std::string value;
};

// infocmp's escapes undone, and the padding taken out as the reader does.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      if (n >= '0' && n <= '7' && i + 2 < s.size() + 1 && std::isdigit(s[i + 1]) &&
          std::isdigit(s[i + 2])) {
        out += static_cast<char>(std::stoi(s.substr(i, 3), nullptr, 8));
        i += 2;
      } else if (n == '0') {
        out += '\200';
      } else {
        const std::map<char, char> named = {{'E', 27}, {'e', 27}, {'n', 10}, {'l', 10}, {'r', 13},
                                            {'t', 9},  {'b', 8},  {'f', 12}, {'s', ' '}};
        auto it = named.find(n);
        out += it != named.end() ? it->second : n;
      }
    } else if (s[i] == '^' && i + 1 < s.size()) {
      char n = s[++i];
      out += n == '?' ? '\177' : static_cast<char>(n & 0x1F);
    } else {
      out += s[i];
    }
  }
  return std::regex_replace(out, std::regex("\\$<[0-9.*/]*>"), "");
}

// infocmp shows the pairs of acsc sorted; the file keeps them as written.
std::string Sorted(const std::string& name, std::string value) {
  if (name != "acsc") return value;
  std::vector<std::string> pairs;
  for (size_t i = 0; i + 1 < value.size(); i += 2)
    pairs.push_back(value.substr(i, 2));
  std::sort(pairs.begin(), pairs.end());
  std::string out;
  for (const std::string& p : pairs)
    out += p;
  return out;
}

std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool HaveInfocmp() {
  return std::system("command -v infocmp >/dev/null 2>&1") == 0;
}

// infocmp's view of an entry, or nothing when it knows no such terminal.
std::map<std::string, Cap> Infocmp(const std::string& term) {
  std::map<std::string, Cap> caps;
  std::string text = Run("infocmp -1 -x '" + term + "' 2>/dev/null");
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() < 3 || line[0] != '\t' || line.back() != ',') continue;
    line = line.substr(1, line.size() - 2);
    size_t mark = line.find_first_of("=#@");
    if (mark == std::string::npos) {
      caps[line] = {' ', ""};
    } else if (line[mark] == '@') {
      caps[line.substr(0, mark)] = {'@', ""};
    } else {
      caps[line.substr(0, mark)] = {line[mark], line.substr(mark + 1)};
    }
  }
  return caps;
}

// The test's environment: no folders of the user's, so that only the system's take part.
class TerminfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/terminfo-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    unsetenv("TERMINFO");
    unsetenv("TERMINFO_DIRS");
    const char* home = std::getenv("HOME");
    had_home_ = home != nullptr;
    if (had_home_) home_ = home;
    setenv("HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TERMINFO");
    if (had_home_)
      setenv("HOME", home_.c_str(), 1);
    else
      unsetenv("HOME");
    fs::remove_all(dir_);
  }
  std::string dir_;
  std::string home_;
  bool had_home_ = false;
};

TEST_F(TerminfoTest, ReadsTheSystemsFilesAsInfocmpShowsThem) {
  if (!HaveInfocmp()) GTEST_SKIP() << "infocmp is not installed";
  int compared = 0;
  for (const char* term : kTerms) {
    SCOPED_TRACE(term);
    std::map<std::string, Cap> caps = Infocmp(term);
    if (caps.empty()) continue;
    ASSERT_TRUE(LoadTerminfoNamed(term));
    EXPECT_STRNE(TerminfoSource(), "built-in");
    for (const auto& [name, cap] : caps) {
      SCOPED_TRACE(name);
      switch (cap.kind) {
        case ' ':
          EXPECT_TRUE(TerminfoFlag(name.c_str()));
          break;
        case '#':
          EXPECT_EQ(TerminfoNumber(name.c_str()), std::stoi(cap.value, nullptr, 0));
          break;
        case '=': {
          const char* value = TerminfoString(name.c_str());
          ASSERT_NE(value, nullptr);
          EXPECT_EQ(Sorted(name, value), Sorted(name, Unescape(cap.value)));
          break;
        }
        case '@':
          EXPECT_EQ(TerminfoString(name.c_str()), nullptr);
          EXPECT_EQ(TerminfoNumber(name.c_str()), -1);
          EXPECT_FALSE(TerminfoFlag(name.c_str()));
          break;
      }
    }
    // Capabilities the entry lacks are absent, whether standard or of no one's.
    for (const char* name : {"bw", "hc", "os", "lm", "pb", "mc0", "u0", "no-such-cap"}) {
      if (caps.count(name) != 0) continue;
      EXPECT_FALSE(TerminfoFlag(name)) << name;
      EXPECT_EQ(TerminfoNumber(name), -1) << name;
      EXPECT_EQ(TerminfoString(name), nullptr) << name;
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "infocmp knows none of the common terminals";
}

// A description that names the copied file's source apart from the system's.
TEST_F(TerminfoTest, FoldersAreSearchedInOrderInTheLetterAndTheHexLayout) {
  if (!LoadTerminfoNamed("linux") || std::string(TerminfoSource()) == "built-in")
    GTEST_SKIP() << "no compiled linux entry on this machine";
  const std::string linux_file = TerminfoSource();
  ASSERT_TRUE(LoadTerminfoNamed("vt100"));
  const std::string vt100_file = TerminfoSource();
  ASSERT_NE(vt100_file, "built-in");

  // $TERMINFO in the hex layout: the file copied there under another name is found first.
  fs::create_directories(dir_ + "/db/6d");
  fs::copy_file(linux_file, dir_ + "/db/6d/mine");
  setenv("TERMINFO", (dir_ + "/db").c_str(), 1);
  ASSERT_TRUE(LoadTerminfoNamed("mine"));
  EXPECT_EQ(std::string(TerminfoSource()), dir_ + "/db/6d/mine");
  EXPECT_TRUE(TerminfoFlag("am"));
  EXPECT_EQ(TerminfoNumber("colors"), 8);

  // ~/.terminfo in the letter layout comes after $TERMINFO, before the system's folders.
  fs::create_directories(dir_ + "/.terminfo/v");
  fs::copy_file(linux_file, dir_ + "/.terminfo/v/vt100");
  unsetenv("TERMINFO");
  ASSERT_TRUE(LoadTerminfoNamed("vt100"));
  EXPECT_EQ(std::string(TerminfoSource()), dir_ + "/.terminfo/v/vt100");
  EXPECT_GE(TerminfoNumber("colors"), 8);  // linux has colours, vt100 has none

  // A damaged file is passed over: the next folder's entry is taken.
  std::ofstream(dir_ + "/.terminfo/v/vt100", std::ios::binary | std::ios::trunc) << "\x1a\x01xx";
  ASSERT_TRUE(LoadTerminfoNamed("vt100"));
  EXPECT_EQ(std::string(TerminfoSource()), vt100_file);

  // A name is never a path.
  EXPECT_FALSE(LoadTerminfoNamed("../v/vt100"));
  EXPECT_FALSE(LoadTerminfoNamed(""));
  EXPECT_FALSE(LoadTerminfoNamed(nullptr));
}

// Only plain files are entries. A named pipe in the user's folders would hold the viewer in its
// open() before the screen is taken; it is passed over without waiting, as are a folder and a
// device in an entry's place.
TEST_F(TerminfoTest, ANamedPipeOrFolderAsAnEntryIsPassedOverWithoutWaiting) {
  for (const std::string& folder : {dir_ + "/db", dir_ + "/.terminfo", dir_ + "/dirs"})
    fs::create_directories(folder + "/x");
  const std::string pipes[] = {dir_ + "/db/x/xterm-256color", dir_ + "/.terminfo/x/xterm-256color",
                               dir_ + "/dirs/x/xterm-256color"};
  for (const std::string& pipe : pipes)
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << pipe;
  fs::create_directories(dir_ + "/dirs/78/xterm-256color");
  setenv("TERMINFO", (dir_ + "/db").c_str(), 1);
  setenv("TERMINFO_DIRS", (dir_ + "/dirs").c_str(), 1);
  // A reader stuck in open() is let go by a writer opening the other end: the watcher does so,
  // and notes it, until the load is over.
  std::atomic<bool> done{false};
  std::atomic<bool> held{false};
  std::thread watcher([&] {
    while (!done) {
      for (const std::string& pipe : pipes) {
        const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          held = true;
          close(fd);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const std::string none = dir_ + "/none";
  const char* folders[] = {none.c_str()};
  const bool loaded = LoadTerminfoIn("xterm-256color", folders, 1);
  done = true;
  watcher.join();
  unsetenv("TERMINFO_DIRS");
  EXPECT_FALSE(held);
  ASSERT_TRUE(loaded);
  EXPECT_STREQ(TerminfoSource(), "built-in");
}

TEST_F(TerminfoTest, BuiltInDescriptionsStandWhereNoFileIsFound) {
  const std::string empty = dir_ + "/none";
  const char* folders[] = {empty.c_str()};
  for (const char* term :
       {"xterm-256color", "xterm", "screen", "tmux-256color", "linux", "vt100", "vt220"}) {
    SCOPED_TRACE(term);
    ASSERT_TRUE(LoadTerminfoIn(term, folders, 1));
    EXPECT_STREQ(TerminfoSource(), "built-in");
    EXPECT_TRUE(TerminfoFlag("am"));
    ASSERT_NE(TerminfoString("cup"), nullptr);
    EXPECT_STREQ(TerminfoExpand(TerminfoString("cup"), 4, 9), "\x1b[5;10H");
    EXPECT_NE(TerminfoString("sgr0"), nullptr);
    EXPECT_NE(TerminfoString("el"), nullptr);
  }
  EXPECT_FALSE(LoadTerminfoIn("xterm-kitty-unknown", folders, 1));

  ASSERT_TRUE(LoadTerminfoIn("xterm-256color", folders, 1));
  EXPECT_EQ(TerminfoNumber("colors"), 256);
  EXPECT_TRUE(TerminfoFlag("bce"));
  EXPECT_TRUE(TerminfoFlag("xenl"));
  EXPECT_EQ(TerminfoNumber("cols"), 80);
  EXPECT_EQ(TerminfoNumber("lines"), 24);
  EXPECT_STREQ(TerminfoString("kmous"), "\x1b[<");
  EXPECT_STREQ(TerminfoString("smcup"), "\x1b[?1049h\x1b[22;0;0t");
  EXPECT_STREQ(TerminfoExpand(TerminfoString("setab"), 4), "\x1b[44m");
  EXPECT_STREQ(TerminfoExpand(TerminfoString("setab"), 12), "\x1b[104m");
  ASSERT_TRUE(LoadTerminfoIn("vt100", folders, 1));
  EXPECT_EQ(TerminfoNumber("colors"), -1);
  EXPECT_EQ(TerminfoString("setaf"), nullptr);
  EXPECT_FALSE(TerminfoFlag("bce"));
  // vt100's description pads its strings for the hardware of the time: taken out.
  EXPECT_STREQ(TerminfoString("clear"), "\x1b[H\x1b[J");
  ASSERT_TRUE(LoadTerminfoIn("linux", folders, 1));
  EXPECT_EQ(TerminfoNumber("colors"), 8);
  EXPECT_STREQ(TerminfoString("civis"), "\x1b[?25l\x1b[?1c");
}

// Where the machine's database has the terminal too, the built-in description says the same.
TEST_F(TerminfoTest, BuiltInDescriptionsAgreeWithTheFiles) {
  if (!HaveInfocmp()) GTEST_SKIP() << "infocmp is not installed";
  for (int i = 0; i < kBuiltinTerminalCount; ++i) {
    const BuiltinTerminal& b = kBuiltinTerminals[i];
    SCOPED_TRACE(b.name);
    std::map<std::string, Cap> caps = Infocmp(b.name);
    if (caps.empty()) continue;
    for (const char* p = b.capabilities; p < b.capabilities + b.length; p += strlen(p) + 1) {
      std::string cap = p;
      size_t mark = cap.find_first_of("=#");
      std::string name = cap.substr(0, mark);
      SCOPED_TRACE(name);
      ASSERT_EQ(caps.count(name), 1u);
      if (mark == std::string::npos) continue;
      if (cap[mark] == '#')
        EXPECT_EQ(std::stoi(cap.substr(mark + 1)), std::stoi(caps[name].value, nullptr, 0));
      else
        EXPECT_EQ(cap.substr(mark + 1), Unescape(caps[name].value));
    }
  }
}

struct ExpandCase {
  const char* capability;
  int a, b;
  const char* expected;
};
constexpr ExpandCase kExpandCases[] = {
    {"\x1b[%i%p1%d;%p2%dH", 0, 0, "\x1b[1;1H"},
    {"\x1b[%i%p1%d;%p2%dH", 23, 79, "\x1b[24;80H"},
    {"\x1b[%p1%dX", 12, 0, "\x1b[12X"},
    // setaf of xterm-256color: the 8 first colours, the bright ones, then the palette.
    {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 3, 0, "\x1b[33m"},
    {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 9, 0, "\x1b[91m"},
    {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 200, 0, "\x1b[38;5;200m"},
    {"%p1%c%p2%c", 'A', 0, "A\200"},  // a zero goes out as 0200
    {"%p1%{32}%+%c", 1, 0, "!"},
    {"%p1%'0'%+%c", 7, 0, "7"},
    {"%p1%:-4d|%p2%03d|%p1%x|%p2%X|%p1%o", 26, 10, "26  |010|1a|A|32"},
    {"%p1%{3}%*%p2%{2}%/%-%d", 5, 9, "11"},  // 5*3 - 9/2
    {"%p1%{3}%m%d %p1%{0}%/%d", 7, 0, "1 0"},
    {"%p1%Pa%p2%PZ%gZ%ga%-%d", 2, 10, "8"},
    {"%?%p1%p2%=%tsame%eother%;", 4, 4, "same"},
    {"%?%p1%p2%>%tgt%e%p1%p2%<%tlt%eeq%;", 3, 9, "lt"},
    {"%?%p1%t%?%p2%tboth%eone%;%eneither%;", 1, 0, "one"},
    {"%?%p1%!%p2%~%{-1}%=%A%tyes%;", 0, 0, "yes"},
    {"%p1%{6}%&%p2%{1}%|%^%d", 7, 4, "3"},  // (7&6) ^ (4|1)
    {"100%%", 0, 0, "100%"},
    // Arithmetic wraps around in 32 bits; the one division that would overflow gives 0.
    {"%{99999999999}%{10}%*%d", 0, 0, "-727379978"},
    {"%{2147483648}%{1}%{2}%-%/%d", 0, 0, "0"},
    {"\x1b[%p1%dm$<5>", 1, 0, "\x1b[1m"},  // padding taken out
    // A width of more than two digits is cut to its first two, so that no string can make the
    // expansion lay out a huge padding (a fuzzed entry once took seconds per string).
    {"%p1%123d|", 7, 0, "           7|"},
    {"%p1%8888888888d|", 7, 0, "                                                               |"},
};

TEST(TerminfoExpand, CodesOfTheParameterLanguage) {
  for (const ExpandCase& c : kExpandCases) {
    SCOPED_TRACE(c.capability);
    const char* got = TerminfoExpand(c.capability, c.a, c.b);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), c.expected);
  }
  EXPECT_EQ(TerminfoExpand(nullptr, 1, 2), nullptr);
}

#if defined(SELFDOC_HAVE_TINFO)
// Every parameterised string of the common descriptions expands as libtinfo expands it.
TEST_F(TerminfoTest, ExpansionAgreesWithLibtinfo) {
  const int params[][2] = {{0, 0}, {1, 2}, {7, 15}, {23, 79}, {200, 255}, {5, 0}};
  int compared = 0;
  for (const char* term : kTerms) {
    SCOPED_TRACE(term);
    std::map<std::string, Cap> caps = Infocmp(term);
    for (const auto& [name, cap] : caps) {
      if (cap.kind != '=') continue;
      if (!LoadTerminfoNamed(term)) break;
      const char* value = TerminfoString(name.c_str());
      if (value == nullptr || std::strchr(value, '%') == nullptr) continue;
      // String parameters (%s, %l) have no place in the reader's calls.
      if (std::strstr(value, "%s") != nullptr || std::strstr(value, "%l") != nullptr) continue;
      const std::string copy = value;
      for (const auto& p : params) {
        SCOPED_TRACE(name + " " + std::to_string(p[0]) + "," + std::to_string(p[1]));
        std::string expected = tiparm(copy.c_str(), p[0], p[1], 0, 0, 0, 0, 0, 0, 0) ?: "(null)";
        expected = std::regex_replace(expected, std::regex("\\$<[0-9.*/]*>"), "");
        const char* got = TerminfoExpand(copy.c_str(), p[0], p[1]);
        EXPECT_EQ(std::string(got ? got : "(null)"), expected);
        ++compared;
      }
    }
  }
  if (compared == 0) GTEST_SKIP() << "no compiled descriptions on this machine";
}
#endif

}  // namespace
