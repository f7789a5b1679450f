// platform/linux/terminfo.cpp - the compiled terminfo file read by hand, the built-in
// descriptions, and the expansion of parameterised strings.
//
// A compiled entry (term(5)) is a header of six 16-bit counts, the names, the flags, the
// numbers (16-bit, or 32-bit in the format of ncurses 6), the offsets of the strings and their
// table; an extended part of the same shape may follow, whose capabilities carry their names.
// Everything is little-endian, and every count and offset is checked against the file's size
// before it is used: a damaged file is passed over like a missing one.
//
// Descriptions of old terminals carry padding ("$<5>", a delay for hardware of the time) that
// only tputs understands; the backend writes capabilities itself, so the padding is taken out
// here, once, and never reaches the terminal as text.
#include "platform/linux/terminfo.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/terminfo_builtin.hpp"

namespace platform::terminal {

namespace {

// The standard capabilities in the order of the compiled format.
constexpr const char* kFlagNames =
    "bw am xsb xhp xenl eo gn hc km hs in da db mir msgr os eslok xt hz ul xon nxon mc5i chts "
    "nrrmc npc ndscr ccc bce hls xhpa crxm daisy xvpa sam cpix lpix OTbs OTns OTnc OTMT OTNL OTpt "
    "OTxr";
constexpr const char* kNumberNames =
    "cols it lines lm xmc pb vt wsl nlab lh lw ma wnum colors pairs ncv bufsz spinv spinh maddr "
    "mjump mcs mls npins orc orl orhi orvi cps widcs btns bitwin bitype OTug OTdC OTdN OTdB OTdT "
    "OTkn";
constexpr const char* kStringNames =
    "cbt bel cr csr tbc clear el ed hpa cmdch cup cud1 home civis cub1 mrcup cnorm cuf1 ll cuu1 "
    "cvvis dch1 dl1 dsl hd smacs blink bold smcup smdc dim smir invis prot rev smso smul ech rmacs "
    "sgr0 rmcup rmdc rmir rmso rmul flash ff fsl is1 is2 is3 if ich1 il1 ip kbs ktbc kclr kctab "
    "kdch1 kdl1 kcud1 krmir kel ked kf0 kf1 kf10 kf2 kf3 kf4 kf5 kf6 kf7 kf8 kf9 khome kich1 kil1 "
    "kcub1 kll knp kpp kcuf1 kind kri khts kcuu1 rmkx smkx lf0 lf1 lf10 lf2 lf3 lf4 lf5 lf6 lf7 "
    "lf8 lf9 rmm smm nel pad dch dl cud ich indn il cub cuf rin cuu pfkey pfloc pfx mc0 mc4 mc5 "
    "rep rs1 rs2 rs3 rf rc vpa sc ind ri sgr hts wind ht tsl uc hu iprog ka1 ka3 kb2 kc1 kc3 mc5p "
    "rmp acsc pln kcbt smxon rmxon smam rmam xonc xoffc enacs smln rmln kbeg kcan kclo kcmd kcpy "
    "kcrt kend kent kext kfnd khlp kmrk kmsg kmov knxt kopn kopt kprv kprt krdo kref krfr krpl "
    "krst kres ksav kspd kund kBEG kCAN kCMD kCPY kCRT kDC kDL kslt kEND kEOL kEXT kFND kHLP kHOM "
    "kIC kLFT kMSG kMOV kNXT kOPT kPRV kPRT kRDO kRPL kRIT kRES kSAV kSPD kUND rfi kf11 kf12 kf13 "
    "kf14 kf15 kf16 kf17 kf18 kf19 kf20 kf21 kf22 kf23 kf24 kf25 kf26 kf27 kf28 kf29 kf30 kf31 "
    "kf32 kf33 kf34 kf35 kf36 kf37 kf38 kf39 kf40 kf41 kf42 kf43 kf44 kf45 kf46 kf47 kf48 kf49 "
    "kf50 kf51 kf52 kf53 kf54 kf55 kf56 kf57 kf58 kf59 kf60 kf61 kf62 kf63 el1 mgc smgl smgr fln "
    "sclk dclk rmclk cwin wingo hup dial qdial tone pulse hook pause wait u0 u1 u2 u3 u4 u5 u6 u7 "
    "u8 u9 op oc initc initp scp setf setb cpi lpi chr cvr defc swidm sdrfq sitm slm smicm snlq "
    "snrmq sshm ssubm ssupm sum rwidm ritm rlm rmicm rshm rsubm rsupm rum mhpa mcud1 mcub1 mcuf1 "
    "mvpa mcuu1 porder mcud mcub mcuf mcuu scs smgb smgbp smglp smgrp smgt smgtp sbim scsd rbim "
    "rcsd subcs supcs docr zerom csnm kmous minfo reqmp getm setaf setab pfxl devt csin s0ds s1ds "
    "s2ds s3ds smglr smgtb birep binel bicr colornm defbi endbi setcolor slines dispc smpch rmpch "
    "smsc rmsc pctrm scesc scesa ehhlm elhlm elohlm erhlm ethlm evhlm sgr1 slength OTi2 OTrs OTnl "
    "OTbc OTko OTma OTG2 OTG3 OTG1 OTG4 OTGR "
    "OTGL OTGU OTGD OTGH OTGV OTGC meml memu box1";

constexpr int kLegacyMagic = 0432;
constexpr int kNumbers32Magic = 01036;
// ncurses' own limit for a compiled entry with its extended part.
constexpr size_t kFileCapacity = 32768;

// One part of an entry (the standard one or the extended one), checked against the file.
struct Part {
  int flags = 0;
  int numbers = 0;
  int strings = 0;
  const uint8_t* flag_values = nullptr;
  const uint8_t* number_values = nullptr;
  const uint8_t* string_offsets = nullptr;
  const char* table = nullptr;
  size_t table_size = 0;
  // The extended part only: the names of its capabilities, flags then numbers then strings.
  const uint8_t* name_offsets = nullptr;
  const char* names = nullptr;
  size_t names_size = 0;
};

struct Description {
  bool loaded = false;
  const BuiltinTerminal* builtin = nullptr;
  int number_size = 0;  // 2 or 4; zero-filled, so that the record costs no file space
  Part standard;
  Part extended;
  char source[PATH_MAX + 32] = "";
};

uint8_t file_[kFileCapacity];
Description d_;

char stripped_[16384];
size_t stripped_used_ = 0;
char expanded_[2048];
// Each capability is stripped once, however often it is asked for.
struct Stripped {
  const char* original;
  const char* stripped;
};
Stripped cache_[128];
int cached_ = 0;

int Short(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

int Number(const uint8_t* p, int size) {
  if (size == 2) return Short(p);
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// The string at offset in a table, or null when absent, cancelled or not ended inside it.
const char* TableString(const char* table, size_t size, int offset) {
  if (offset < 0 || static_cast<size_t>(offset) >= size) return nullptr;
  if (std::memchr(table + offset, 0, size - static_cast<size_t>(offset)) == nullptr) return nullptr;
  return table + offset;
}

// The place of name in a list of names separated by blanks, or -1.
int IndexOf(const char* list, const char* name) {
  const size_t length = std::strlen(name);
  int index = 0;
  for (const char* p = list; *p != 0; ++index) {
    const char* end = std::strchr(p, ' ');
    const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    if (n == length && std::memcmp(p, name, n) == 0) return index;
    if (end == nullptr) break;
    p = end + 1;
  }
  return -1;
}

// Takes the counts of a part from at and checks that its values lie inside the file; at is
// moved behind the values. Returns false for a part that does not fit.
bool ReadValues(size_t* at, size_t size, int flags, int numbers, int strings, int number_size,
                Part* part) {
  if (flags < 0 || numbers < 0 || strings < 0) return false;
  part->flags = flags;
  part->numbers = numbers;
  part->strings = strings;
  size_t p = *at;
  if (size - p < static_cast<size_t>(flags)) return false;
  part->flag_values = file_ + p;
  p += static_cast<size_t>(flags);
  if (p % 2 != 0) ++p;  // numbers start on an even byte
  const size_t numbers_size = static_cast<size_t>(numbers) * static_cast<size_t>(number_size);
  if (p > size || size - p < numbers_size) return false;
  part->number_values = file_ + p;
  p += numbers_size;
  if (size - p < static_cast<size_t>(strings) * 2) return false;
  part->string_offsets = file_ + p;
  p += static_cast<size_t>(strings) * 2;
  *at = p;
  return true;
}

bool ParseEntry(size_t size) {
  Description d;
  if (size < 12) return false;
  const int magic = Short(file_);
  if (magic == kLegacyMagic) {
    d.number_size = 2;
  } else if (magic == kNumbers32Magic) {
    d.number_size = 4;
  } else {
    return false;
  }
  const int names_size = Short(file_ + 2);
  const int table_size = Short(file_ + 10);
  if (names_size < 0 || table_size < 0) return false;
  size_t at = 12;
  if (size - at < static_cast<size_t>(names_size)) return false;
  at += static_cast<size_t>(names_size);
  if (!ReadValues(&at, size, Short(file_ + 4), Short(file_ + 6), Short(file_ + 8), d.number_size,
                  &d.standard))
    return false;
  if (size - at < static_cast<size_t>(table_size)) return false;
  d.standard.table = reinterpret_cast<const char*>(file_ + at);
  d.standard.table_size = static_cast<size_t>(table_size);
  at += static_cast<size_t>(table_size);

  // The extended part, when the file goes on: flags, numbers and strings counts, the count of
  // string offsets (values and names), the size of the table of both.
  if (at % 2 != 0) ++at;
  if (at + 10 <= size) {
    const int flags = Short(file_ + at);
    const int numbers = Short(file_ + at + 2);
    const int strings = Short(file_ + at + 4);
    const int offsets = Short(file_ + at + 6);
    const int ext_table_size = Short(file_ + at + 8);
    at += 10;
    Part& e = d.extended;
    if (!ReadValues(&at, size, flags, numbers, strings, d.number_size, &e)) return false;
    const int name_count = flags + numbers + strings;
    if (offsets != strings + name_count || ext_table_size < 0) return false;
    if (size - at < static_cast<size_t>(name_count) * 2) return false;
    e.name_offsets = file_ + at;
    at += static_cast<size_t>(name_count) * 2;
    if (size - at < static_cast<size_t>(ext_table_size)) return false;
    const char* table = reinterpret_cast<const char*>(file_ + at);
    // The names follow the last of the string values in the table.
    size_t names_start = 0;
    for (int i = 0; i < strings; ++i) {
      const char* s =
          TableString(table, static_cast<size_t>(ext_table_size), Short(e.string_offsets + 2 * i));
      if (s != nullptr) {
        const size_t end = static_cast<size_t>(s - table) + std::strlen(s) + 1;
        if (end > names_start) names_start = end;
      }
    }
    e.table = table;
    e.table_size = names_start;
    e.names = table + names_start;
    e.names_size = static_cast<size_t>(ext_table_size) - names_start;
  }
  d.loaded = true;
  d_ = d;
  return true;
}

// Reads the file at path when it is a compiled entry; false otherwise. Only a plain file is read:
// the open does not wait (a named pipe put there would hold the viewer before it starts), and
// what was opened is checked on its descriptor, not on the name.
bool ReadEntry(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            static_cast<size_t>(info.st_size) <= kFileCapacity;
  size_t size = 0;
  while (ok && size < static_cast<size_t>(info.st_size)) {
    const ssize_t n = read(fd, file_ + size, static_cast<size_t>(info.st_size) - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    if (n > 0) size += static_cast<size_t>(n);
  }
  close(fd);
  if (!ok || !ParseEntry(size)) return false;
  std::snprintf(d_.source, sizeof d_.source, "%s", path);
  return true;
}

// A folder of the database holds an entry under the letter of its first character (x/xterm) or,
// on systems whose file names ignore case, under its hex code (78/xterm).
bool ReadFromFolder(const char* folder, size_t folder_length, const char* name) {
  if (folder_length == 0) return false;
  char path[PATH_MAX];
  const int n = std::snprintf(path, sizeof path, "%.*s/%c/%s", static_cast<int>(folder_length),
                              folder, name[0], name);
  if (n > 0 && static_cast<size_t>(n) < sizeof path && ReadEntry(path)) return true;
  const int m = std::snprintf(path, sizeof path, "%.*s/%02x/%s", static_cast<int>(folder_length),
                              folder, static_cast<unsigned char>(name[0]), name);
  return m > 0 && static_cast<size_t>(m) < sizeof path && ReadEntry(path);
}

bool ReadFromFolder(const char* folder, const char* name) {
  return folder != nullptr && ReadFromFolder(folder, std::strlen(folder), name);
}

bool FindFile(const char* name, const char* const folders[], int folder_count) {
  if (ReadFromFolder(std::getenv("TERMINFO"), name)) return true;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != 0) {
    char folder[PATH_MAX];
    const int n = std::snprintf(folder, sizeof folder, "%s/.terminfo", home);
    if (n > 0 && static_cast<size_t>(n) < sizeof folder && ReadFromFolder(folder, name))
      return true;
  }
  if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
    for (const char* p = dirs;;) {
      const char* end = std::strchr(p, ':');
      const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
      if (ReadFromFolder(p, n, name)) return true;
      if (end == nullptr) break;
      p = end + 1;
    }
  }
  for (int i = 0; i < folder_count; ++i)
    if (ReadFromFolder(folders[i], name)) return true;
  return false;
}

// The capability of that name in a built-in description: its text behind the name ("#80",
// "=...", or "" for a flag), or null.
const char* BuiltinCapability(const char* name) {
  const BuiltinTerminal* b = d_.builtin;
  const size_t length = std::strlen(name);
  for (const char* p = b->capabilities; p < b->capabilities + b->length; p += std::strlen(p) + 1) {
    if (std::strncmp(p, name, length) == 0 &&
        (p[length] == 0 || p[length] == '#' || p[length] == '='))
      return p + length;
  }
  return nullptr;
}

// The extended capability of that name: its place among the part's flags, numbers and strings
// (in that order), or -1.
int ExtendedIndex(const char* name) {
  const Part& e = d_.extended;
  const int count = e.flags + e.numbers + e.strings;
  for (int i = 0; e.name_offsets != nullptr && i < count; ++i) {
    const char* n = TableString(e.names, e.names_size, Short(e.name_offsets + 2 * i));
    if (n != nullptr && std::strcmp(n, name) == 0) return i;
  }
  return -1;
}

const char* RawString(const char* name) {
  if (!d_.loaded) return nullptr;
  if (d_.builtin != nullptr) {
    const char* value = BuiltinCapability(name);
    return value != nullptr && value[0] == '=' ? value + 1 : nullptr;
  }
  const Part& s = d_.standard;
  const int index = IndexOf(kStringNames, name);
  if (index >= 0) {
    if (index >= s.strings) return nullptr;
    return TableString(s.table, s.table_size, Short(s.string_offsets + 2 * index));
  }
  const Part& e = d_.extended;
  const int at = ExtendedIndex(name) - e.flags - e.numbers;
  if (at < 0) return nullptr;
  return TableString(e.table, e.table_size, Short(e.string_offsets + 2 * at));
}

bool HasPadding(const char* s) {
  for (; *s != 0; ++s)
    if (s[0] == '$' && s[1] == '<') return true;
  return false;
}

// Copies s without its padding into out (room bytes); false when it does not fit.
bool StripPadding(const char* s, char* out, size_t room) {
  size_t n = 0;
  while (*s != 0) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = s + 2;
      while (*end != 0 && *end != '>')
        ++end;
      if (*end == '>') {
        s = end + 1;
        continue;
      }
    }
    if (n + 1 >= room) return false;
    out[n++] = *s++;
  }
  out[n] = 0;
  return true;
}

// --- The expansion of parameterised strings: a small stack machine over the %-codes.
struct Expansion {
  const char* in = nullptr;
  char* out = nullptr;
  size_t length = 0;
  size_t capacity = 0;
  bool overflow = false;
  int stack[32] = {};
  int depth = 0;
  int params[9] = {};
  bool incremented = false;  // %i counts once

  void Push(int v) {
    if (depth < 32) stack[depth++] = v;
  }
  int Pop() { return depth > 0 ? stack[--depth] : 0; }
  void Put(char c) {
    if (length + 1 < capacity) {
      out[length++] = c;
    } else {
      overflow = true;
    }
  }
  void Put(const char* s) {
    while (*s != 0)
      Put(*s++);
  }
};

// Arithmetic wraps around in 32 bits, as on the machines terminfo was made for, rather than
// overflow: the strings come from files anyone can write.
int Wrap(uint32_t v) {
  return static_cast<int>(static_cast<int32_t>(v));
}

int dynamic_vars_[26];
int static_vars_[26];

// Skips a conditional's part that is not taken: to the %e or %; of the same level (else_too),
// or to its %; only. in points behind the code that ended the taken part.
void SkipPart(Expansion& x, bool else_too) {
  int level = 0;
  while (*x.in != 0) {
    if (x.in[0] != '%' || x.in[1] == 0) {
      ++x.in;
      continue;
    }
    const char code = x.in[1];
    x.in += 2;
    if (code == '?') {
      ++level;
    } else if (code == ';') {
      if (level == 0) return;
      --level;
    } else if (code == 'e' && else_too && level == 0) {
      return;
    }
  }
}

// A %d, %o, %x, %X, %s or %c with the flags, width and precision of printf ("%:-5d").
void Format(Expansion& x) {
  char spec[24] = "%";
  size_t n = 1;
  if (*x.in == ':') ++x.in;
  // A width or precision is kept to two digits: the text is cut to 63 characters anyway, and
  // printf would still lay out all of a width such as 8888888888 to count it.
  int digits = 0;
  while (*x.in != 0 && std::strchr("-+# 0123456789.", *x.in) != nullptr) {
    const bool digit = *x.in >= '0' && *x.in <= '9';
    digits = digit ? digits + 1 : 0;
    if (n < 16 && (!digit || digits <= 2)) spec[n++] = *x.in;
    ++x.in;
  }
  const char conversion = *x.in;
  if (conversion == 0) return;
  ++x.in;
  // An unknown code (the scanf-like "%[" of u8) stands for nothing, as in libtinfo.
  if (std::strchr("doxXsc", conversion) == nullptr) return;
  const int value = x.Pop();
  if (conversion == 's') {
    // Only numbers are passed in: a number stands where a string parameter would.
    spec[n++] = 'd';
  } else {
    spec[n++] = conversion;
  }
  spec[n] = 0;
  char text[64];
  std::snprintf(text, sizeof text, spec, value);
  x.Put(text);
}

// A string of termcap's time names no parameters: its codes take them in order, as libtinfo
// gives them, with %i applied first.
void PushInOrder(Expansion& x) {
  int conversions = 0;
  for (const char* p = x.in; *p != 0; ++p) {
    if (p[0] != '%' || p[1] == 0) continue;
    ++p;
    if (*p == 'i') {
      ++x.params[0];
      ++x.params[1];
      x.incremented = true;
    } else if (std::strchr("dcsoxX", *p) != nullptr) {
      ++conversions;
    }
  }
  for (int i = 0; i < conversions && i < 9; ++i)
    x.Push(x.params[i]);
}

void Run(Expansion& x) {
  while (*x.in != 0) {
    if (*x.in != '%') {
      x.Put(*x.in++);
      continue;
    }
    ++x.in;
    const char code = *x.in;
    if (code == 0) break;
    ++x.in;
    int b = 0;
    switch (code) {
      case '%':
        x.Put('%');
        break;
      case 'c': {
        // A zero would end the string: terminfo sends 0200 for it, as the compiler stores \0.
        const int c = x.Pop();
        x.Put(c == 0 ? '\200' : static_cast<char>(c));
        break;
      }
      case 'p':
        if (*x.in >= '1' && *x.in <= '9') x.Push(x.params[*x.in++ - '1']);
        break;
      case 'P':
        if (*x.in >= 'a' && *x.in <= 'z')
          dynamic_vars_[*x.in++ - 'a'] = x.Pop();
        else if (*x.in >= 'A' && *x.in <= 'Z')
          static_vars_[*x.in++ - 'A'] = x.Pop();
        break;
      case 'g':
        if (*x.in >= 'a' && *x.in <= 'z')
          x.Push(dynamic_vars_[*x.in++ - 'a']);
        else if (*x.in >= 'A' && *x.in <= 'Z')
          x.Push(static_vars_[*x.in++ - 'A']);
        break;
      case '\'':
        if (*x.in != 0) {
          x.Push(static_cast<unsigned char>(*x.in++));
          if (*x.in == '\'') ++x.in;
        }
        break;
      case '{': {
        uint32_t v = 0;
        bool negative = *x.in == '-';
        if (negative) ++x.in;
        while (*x.in >= '0' && *x.in <= '9')
          v = v * 10 + static_cast<uint32_t>(*x.in++ - '0');
        if (*x.in == '}') ++x.in;
        x.Push(Wrap(negative ? 0u - v : v));
        break;
      }
      case 'l':
        x.Pop();
        x.Push(0);
        break;
      case '+':
        b = x.Pop();
        x.Push(Wrap(static_cast<uint32_t>(x.Pop()) + static_cast<uint32_t>(b)));
        break;
      case '-':
        b = x.Pop();
        x.Push(Wrap(static_cast<uint32_t>(x.Pop()) - static_cast<uint32_t>(b)));
        break;
      case '*':
        b = x.Pop();
        x.Push(Wrap(static_cast<uint32_t>(x.Pop()) * static_cast<uint32_t>(b)));
        break;
      case '/':
        b = x.Pop();
        {
          const int a = x.Pop();
          x.Push(b == 0 || (b == -1 && a == INT32_MIN) ? 0 : a / b);
        }
        break;
      case 'm':
        b = x.Pop();
        {
          const int a = x.Pop();
          x.Push(b == 0 || b == -1 ? 0 : a % b);
        }
        break;
      case '&':
        b = x.Pop();
        x.Push(x.Pop() & b);
        break;
      case '|':
        b = x.Pop();
        x.Push(x.Pop() | b);
        break;
      case '^':
        b = x.Pop();
        x.Push(x.Pop() ^ b);
        break;
      case '=':
        b = x.Pop();
        x.Push(x.Pop() == b);
        break;
      case '>':
        b = x.Pop();
        x.Push(x.Pop() > b);
        break;
      case '<':
        b = x.Pop();
        x.Push(x.Pop() < b);
        break;
      case 'A':
        b = x.Pop();
        x.Push(x.Pop() && b);
        break;
      case 'O':
        b = x.Pop();
        x.Push(x.Pop() || b);
        break;
      case '!':
        x.Push(!x.Pop());
        break;
      case '~':
        x.Push(~x.Pop());
        break;
      case 'i':
        ++x.params[0];
        ++x.params[1];
        break;
      case '?':
        break;
      case 't':
        if (x.Pop() == 0) SkipPart(x, true);
        break;
      case 'e':
        SkipPart(x, false);
        break;
      case ';':
        break;
      default:
        --x.in;
        Format(x);
        break;
    }
  }
  x.out[x.length] = 0;
}

}  // namespace

bool LoadTerminfoIn(const char* name, const char* const folders[], int folder_count) {
  stripped_used_ = 0;
  cached_ = 0;
  d_ = Description{};
  // A name is a file name in the database's folders, never a path to somewhere else.
  if (name == nullptr || name[0] == 0 || std::strchr(name, '/') != nullptr) return false;
  if (std::strlen(name) > 128) return false;
  if (FindFile(name, folders, folder_count)) return true;
  for (int i = 0; i < kBuiltinTerminalCount; ++i) {
    if (std::strcmp(kBuiltinTerminals[i].name, name) == 0) {
      d_.builtin = &kBuiltinTerminals[i];
      d_.loaded = true;
      std::snprintf(d_.source, sizeof d_.source, "built-in");
      return true;
    }
  }
  return false;
}

bool LoadTerminfoData(const unsigned char* data, unsigned long size) {
  stripped_used_ = 0;
  cached_ = 0;
  d_ = Description{};
  if (size > kFileCapacity) return false;
  std::memcpy(file_, data, size);
  if (!ParseEntry(size)) return false;
  std::snprintf(d_.source, sizeof d_.source, "data");
  return true;
}

bool LoadTerminfoNamed(const char* name) {
  static const char* const kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo",
                                               "/usr/share/terminfo"};
  return LoadTerminfoIn(name, kSystemFolders, 3);
}

bool LoadTerminfo(int /*fd*/) {
  return LoadTerminfoNamed(std::getenv("TERM"));
}

const char* TerminfoSource() {
  return d_.source;
}

const char* TerminfoString(const char* name) {
  const char* value = RawString(name);
  if (value == nullptr) return nullptr;
  if (!HasPadding(value)) return value;
  for (int i = 0; i < cached_; ++i)
    if (cache_[i].original == value) return cache_[i].stripped;
  char* out = stripped_ + stripped_used_;
  size_t room = sizeof stripped_ - stripped_used_;
  if (!StripPadding(value, out, room)) return nullptr;
  stripped_used_ += std::strlen(out) + 1;
  if (cached_ < static_cast<int>(sizeof cache_ / sizeof cache_[0]))
    cache_[cached_++] = {value, out};
  return out;
}

int TerminfoNumber(const char* name) {
  if (!d_.loaded) return -1;
  if (d_.builtin != nullptr) {
    const char* value = BuiltinCapability(name);
    return value != nullptr && value[0] == '#' ? std::atoi(value + 1) : -1;
  }
  int value = -1;
  const int index = IndexOf(kNumberNames, name);
  if (index >= 0) {
    if (index < d_.standard.numbers)
      value = Number(d_.standard.number_values + d_.number_size * index, d_.number_size);
  } else {
    const Part& e = d_.extended;
    const int at = ExtendedIndex(name) - e.flags;
    if (at >= 0 && at < e.numbers)
      value = Number(e.number_values + d_.number_size * at, d_.number_size);
  }
  return value >= 0 ? value : -1;
}

bool TerminfoFlag(const char* name) {
  if (!d_.loaded) return false;
  if (d_.builtin != nullptr) {
    const char* value = BuiltinCapability(name);
    return value != nullptr && value[0] == 0;
  }
  const int index = IndexOf(kFlagNames, name);
  if (index >= 0) return index < d_.standard.flags && d_.standard.flag_values[index] == 1;
  const int at = ExtendedIndex(name);
  return at >= 0 && at < d_.extended.flags && d_.extended.flag_values[at] == 1;
}

const char* TerminfoExpand(const char* capability, int a, int b) {
  if (capability == nullptr) return nullptr;
  static char result[sizeof expanded_];
  Expansion x;
  x.in = capability;
  x.out = result;
  x.capacity = sizeof result;
  x.params[0] = a;
  x.params[1] = b;
  if (std::strstr(capability, "%p") == nullptr) PushInOrder(x);
  Run(x);
  if (x.overflow) return nullptr;
  if (!HasPadding(result)) return result;
  return StripPadding(result, expanded_, sizeof expanded_) ? expanded_ : nullptr;
}

}  // namespace platform::terminal
