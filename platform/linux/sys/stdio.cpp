// platform/linux/sys/stdio.cpp - buffered files, the formatter and the one scanner the backend
// uses, for the stubs' freestanding base.
//
// Standard output is buffered in large pieces (the text of a document); standard error leaves
// at the end of each formatted message, in one write. A file opened for reading is one of a
// few fixed records: the backend reads its small configuration files one at a time.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/linux/sys/raw.hpp"

// Keeps a fixed table of buffered file records and formats or scans text over them, without taking
// memory from malloc. Output goes from fwrite into a record's buffer and leaves through Drain and
// WriteOut; input comes in through Refill, and fgets and fread take it from there. The printf
// calls share Format, which hands its pieces to a Sink that is either a file or a bounded string.
// Records are shared without a lock. Text held for standard output leaves when the buffer runs out
// of room, on fflush, or through FlushAll at exit.
struct FILE {
  int fd;
  // Nothing clears this but fopen filling the record anew, so one failed write still shows in
  // ferror and in later fprintf results.
  bool error;
  bool end;
  bool writing;
  bool in_use;
  unsigned size;
  unsigned at;      // reading: the next byte; writing: the bytes held
  unsigned length;  // reading: the bytes held
  unsigned char* buffer;
};

namespace {

unsigned char out_buffer_[BUFSIZ];
unsigned char error_buffer_[512];
constexpr int kReadFiles = 2;
// One buffer belongs to each read record, so two files can be open at once and a third fopen fails
// with EMFILE.
unsigned char read_buffers_[kReadFiles][BUFSIZ];
// The two output records hold fixed places; the rest start zeroed, and in_use being false marks
// them free for fopen.
FILE files_[2 + kReadFiles] = {
    {STDOUT_FILENO, false, false, true, true, sizeof out_buffer_, 0, 0, out_buffer_},
    {STDERR_FILENO, false, false, true, true, sizeof error_buffer_, 0, 0, error_buffer_},
};

bool WriteOut(int fd, const unsigned char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    // A signal before the first byte went out is no failure: the same bytes are tried again. A
    // short write goes round the loop with what is left.
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, since going on without progress could loop without end.
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool Drain(FILE* file) {
  // In a file being read, at is a reading position and not a count of held bytes, so there is
  // nothing to write.
  if (!file->writing || file->at == 0) return true;
  const bool ok = WriteOut(file->fd, file->buffer, file->at);
  // The buffer is emptied even after a failure: what was held is dropped, and a later drain does
  // not send a part of it twice.
  file->at = 0;
  if (!ok) file->error = true;
  return ok;
}

// Overwrites the buffer, so callers come here only once at has reached length. End of file and
// failure both leave at and length at 0, so the next read asks the kernel again.
bool Refill(FILE* file) {
  for (;;) {
    const ssize_t n = read(file->fd, file->buffer, file->size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) file->error = true;
    if (n == 0) file->end = true;
    file->at = 0;
    file->length = n > 0 ? static_cast<unsigned>(n) : 0;
    return n > 0;
  }
}

}  // namespace

FILE* stdout = &files_[0];
FILE* stderr = &files_[1];
FILE* stdin = nullptr;

// exit calls this after the registered functions, so what they print still goes out. _exit and
// abort do not come through here, and text still held is then lost.
void linux_base::FlushAll() {
  Drain(stdout);
  Drain(stderr);
}

extern "C" {

FILE* fopen(const char* path, const char* mode) {
  if (mode[0] != 'r' || strchr(mode, '+') != nullptr) {
    errno = EINVAL;  // the backend only reads files through here
    return nullptr;
  }
  for (int i = 0; i < kReadFiles; ++i) {
    FILE* file = &files_[2 + i];
    // in_use is set only after open succeeds, so a failed open leaves the record free and open's
    // errno in place.
    if (file->in_use) continue;
    const int fd = open(path, O_RDONLY | (strchr(mode, 'e') != nullptr ? O_CLOEXEC : 0));
    if (fd < 0) return nullptr;
    *file = FILE{fd, false, false, false, true, BUFSIZ, 0, 0, read_buffers_[i]};
    return file;
  }
  errno = EMFILE;
  return nullptr;
}

int fclose(FILE* file) {
  const bool drained = Drain(file);
  const int closed = close(file->fd);
  // The record is given back even when close fails. The pointer must not be used afterwards, as
  // the next fopen may hand out the same record.
  file->in_use = false;
  return drained && closed == 0 ? 0 : EOF;
}

// The newline is kept, and a line longer than size - 1 bytes comes in pieces over several calls.
// Bytes before the end of the file count as a last line even without a newline; null means that
// not one byte was read.
char* fgets(char* line, int size, FILE* file) {
  if (size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    if (file->at == file->length && !Refill(file)) break;
    const unsigned char c = file->buffer[file->at++];
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0) return nullptr;
  line[n] = 0;
  return line;
}

size_t fread(void* buffer, size_t size, size_t count, FILE* file) {
  const size_t want = size * count;
  auto* out = static_cast<unsigned char*>(buffer);
  size_t got = 0;
  while (got < want) {
    if (file->at == file->length && !Refill(file)) break;
    size_t n = file->length - file->at;
    if (n > want - got) n = want - got;
    memcpy(out + got, file->buffer + file->at, n);
    file->at += static_cast<unsigned>(n);
    got += n;
  }
  // Counts whole items: with size 4, count 3 and 10 bytes left in the file it returns 2, though
  // all 10 bytes were copied and used up.
  return size == 0 ? 0 : got / size;
}

size_t fwrite(const void* bytes, size_t size, size_t count, FILE* file) {
  const size_t total = size * count;
  const auto* in = static_cast<const unsigned char*>(bytes);
  if (total == 0) return 0;
  // A piece that just fills the buffer is still held; the next one drains it.
  if (file->at + total <= file->size) {
    memcpy(file->buffer + file->at, in, total);
    file->at += static_cast<unsigned>(total);
    return count;
  }
  // A piece larger than the room left goes out behind what is held, without a copy.
  if (!Drain(file)) return 0;
  // With 500 bytes held in the 512-byte error buffer, a piece of 20 drains the 500 and is then
  // held itself. A piece of 512 or more goes straight out.
  if (total < file->size) {
    memcpy(file->buffer, in, total);
    file->at = static_cast<unsigned>(total);
    return count;
  }
  if (!WriteOut(file->fd, in, total)) {
    file->error = true;
    return 0;
  }
  return count;
}

int fputs(const char* text, FILE* file) {
  const size_t n = strlen(text);
  // An empty text succeeds: fwrite returns 0, which equals n.
  return fwrite(text, 1, n, file) == n ? 0 : EOF;
}

int fputc(int c, FILE* file) {
  const unsigned char byte = static_cast<unsigned char>(c);
  // The byte comes back as 0 to 255, so 0xFF gives 255 and is not mistaken for EOF.
  return fwrite(&byte, 1, 1, file) == 1 ? byte : EOF;
}

int fflush(FILE* file) {
  if (file == nullptr) {
    linux_base::FlushAll();
    return stdout->error || stderr->error ? EOF : 0;
  }
  return Drain(file) ? 0 : EOF;
}

int ferror(FILE* file) {
  return file->error ? 1 : 0;
}

int feof(FILE* file) {
  // Set by a read that returned nothing, so it is still 0 just after the last byte was taken.
  return file->end ? 1 : 0;
}

int fileno(FILE* file) {
  return file->fd;
}

}  // extern "C"

// --- The formatter: printf's flags, width and precision for d i u o x X c s p and %%, which
// is all that the backend and the terminal descriptions' %d-style parameters ask for.
namespace {

// Either file is set, or out and room are. total counts the whole text, including what did not
// fit.
struct Sink {
  char* out;
  size_t room;  // the bytes out takes, its terminating zero included
  size_t total;
  FILE* file;
};

void Emit(Sink& sink, const char* bytes, size_t n) {
  // fwrite's result is not looked at here; fprintf finds a failure in file->error.
  if (sink.file != nullptr) {
    fwrite(bytes, 1, n, sink.file);
  } else if (sink.total + 1 < sink.room) {
    // With room 5, "abcdefg" copies "abcd" and raises total to 7. As total never falls, nothing
    // later is copied behind the cut.
    size_t fits = sink.room - 1 - sink.total;
    memcpy(sink.out + sink.total, bytes, n < fits ? n : fits);
  }
  sink.total += n;
}

void Pad(Sink& sink, char c, int n) {
  char run[16];
  memset(run, c, sizeof run);
  // A count of zero or less writes nothing, so Format passes its fill without a test.
  for (; n > 0; n -= 16)
    Emit(sink, run, n < 16 ? static_cast<size_t>(n) : 16);
}

void Format(Sink& sink, const char* format, __builtin_va_list arguments) {
  for (const char* p = format; *p != 0;) {
    if (*p != '%') {
      const char* run = p;
      while (*p != 0 && *p != '%')
        ++p;
      Emit(sink, run, static_cast<size_t>(p - run));
      continue;
    }
    ++p;
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    // Flags may come in any order. A '0' is taken as a flag here, before the width is read: "%05d"
    // is zero fill and width 5.
    for (;; ++p) {
      if (*p == '-') {
        left = true;
      } else if (*p == '+') {
        plus = true;
      } else if (*p == ' ') {
        space = true;
      } else if (*p == '#') {
        alternate = true;
      } else if (*p == '0') {
        zero = true;
      } else {
        break;
      }
    }
    int width = 0;
    if (*p == '*') {
      width = __builtin_va_arg(arguments, int);
      if (width < 0) {
        left = true;
        width = -width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9')
        width = width * 10 + (*p++ - '0');
    }
    // -1 means no precision, while a '.' without digits means 0. A negative one from '*' also
    // counts as none.
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = 0;
      if (*p == '*') {
        precision = __builtin_va_arg(arguments, int);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9')
          precision = precision * 10 + (*p++ - '0');
      }
    }
    int longs = 0;
    while (*p == 'l' || *p == 'h' || *p == 'z' || *p == 'j' || *p == 't') {
      // l, z, j and t all read a long, which is 64 bits wide on both machines served. An h
      // argument was promoted to int by the call.
      if (*p != 'h') longs = 1;
      ++p;
    }
    const char conversion = *p;
    if (conversion == 0) break;
    ++p;
    char digits[24];
    const char* text = digits;
    size_t length = 0;
    char prefix[2];
    size_t prefix_length = 0;
    bool number = false;
    switch (conversion) {
      case '%':
        Emit(sink, "%", 1);
        continue;
      case 'c':
        digits[0] = static_cast<char>(__builtin_va_arg(arguments, int));
        length = 1;
        precision = -1;
        break;
      case 's':
        text = __builtin_va_arg(arguments, const char*);
        if (text == nullptr) text = "(null)";
        // With a precision the text needs no terminating zero within that many bytes.
        length = precision >= 0 ? strnlen(text, static_cast<size_t>(precision)) : strlen(text);
        precision = -1;
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
      case 'p': {
        number = true;
        unsigned long long value;
        bool negative = false;
        if (conversion == 'p') {
          value = reinterpret_cast<uintptr_t>(__builtin_va_arg(arguments, void*));
          alternate = true;
        } else if (conversion == 'd' || conversion == 'i') {
          long long v =
              longs ? __builtin_va_arg(arguments, long) : __builtin_va_arg(arguments, int);
          negative = v < 0;
          // Negated as unsigned, since the smallest long long has no positive counterpart.
          value = negative ? 0 - static_cast<unsigned long long>(v)
                           : static_cast<unsigned long long>(v);
        } else {
          value = longs ? __builtin_va_arg(arguments, unsigned long)
                        : __builtin_va_arg(arguments, unsigned);
        }
        const unsigned base = conversion == 'o'                                             ? 8
                              : conversion == 'd' || conversion == 'i' || conversion == 'u' ? 10
                                                                                            : 16;
        const char* alphabet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        char* end = digits + sizeof digits;
        char* at = end;
        for (unsigned long long v = value; v != 0; v /= base)
          *--at = alphabet[v % base];
        // The loop gives no digit for zero, so one is added here, unless a precision was given:
        // "%.0d" of 0 prints nothing.
        if (precision < 0 && value == 0) *--at = '0';
        while (end - at < precision)
          *--at = '0';
        if (conversion == 'o' && alternate && (at == end || *at != '0')) *--at = '0';
        text = at;
        length = static_cast<size_t>(end - at);
        if (negative) {
          prefix[prefix_length++] = '-';
        } else if ((conversion == 'd' || conversion == 'i') && (plus || space)) {
          prefix[prefix_length++] = plus ? '+' : ' ';
        } else if (base == 16 && alternate && value != 0) {
          // Zero gets no prefix, so a null pointer prints as plain 0.
          prefix[prefix_length++] = '0';
          prefix[prefix_length++] = conversion == 'X' ? 'X' : 'x';
        }
        break;
      }
      default:
        continue;  // not one of ours: left out
    }
    const int fill = width - static_cast<int>(length + prefix_length);
    // Zero fill goes between sign and digits: "%06d" of -42 has fill 3 and prints "-00042". A '-'
    // flag or a precision turns it off.
    const bool zeros = number && zero && !left && precision < 0;
    if (!left && !zeros) Pad(sink, ' ', fill);
    Emit(sink, prefix, prefix_length);
    if (zeros) Pad(sink, '0', fill);
    Emit(sink, text, length);
    if (left) Pad(sink, ' ', fill);
  }
}

}  // namespace

extern "C" {

int vsnprintf(char* out, size_t size, const char* format, __builtin_va_list arguments) {
  Sink sink{out, size, 0, nullptr};
  Format(sink, format, arguments);
  // With size 0 nothing is written and out may be null; the result is still the full length, which
  // a caller can use to size a buffer.
  if (size > 0) out[sink.total < size ? sink.total : size - 1] = 0;
  return static_cast<int>(sink.total);
}

int snprintf(char* out, size_t size, const char* format, ...) {
  __builtin_va_list arguments;
  __builtin_va_start(arguments, format);
  const int n = vsnprintf(out, size, format, arguments);
  __builtin_va_end(arguments);
  return n;
}

int fprintf(FILE* file, const char* format, ...) {
  __builtin_va_list arguments;
  __builtin_va_start(arguments, format);
  Sink sink{nullptr, 0, 0, file};
  Format(sink, format, arguments);
  __builtin_va_end(arguments);
  // A message longer than the 512-byte buffer has already left in part by now; this sends the
  // rest.
  if (file == stderr) Drain(file);
  return file->error ? -1 : static_cast<int>(sink.total);
}

// The scanner of /proc/self/maps lines: blanks, literal bytes, %x %lx %u %lu %d (stored),
// %*s (skipped) and %n.
int sscanf(const char* text, const char* format, ...) {
  __builtin_va_list arguments;
  __builtin_va_start(arguments, format);
  const char* in = text;
  int stored = 0;
  bool failed = false;
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  // "%lx-%lx" on "1000-2000" stores 4096 and 8192 and returns 2: the number stops at '-', which
  // the literal then matches.
  for (const char* f = format; *f != 0 && !failed; ++f) {
    if (blank(*f)) {
      while (blank(*in))
        ++in;
      continue;
    }
    if (*f != '%') {
      if (*in != *f)
        failed = true;
      else
        ++in;
      continue;
    }
    ++f;
    const bool skip = *f == '*';
    if (skip) ++f;
    bool longs = false;
    while (*f == 'l') {
      longs = true;
      ++f;
    }
    if (*f == 'n') {
      // Neither counted in the result nor preceded by a skip over blanks: a blank in the format
      // before %n moves the offset past them.
      if (!skip) *__builtin_va_arg(arguments, int*) = static_cast<int>(in - text);
      continue;
    }
    while (blank(*in))
      ++in;
    if (*in == 0) {
      failed = true;
      // EOF tells input that ended before anything was stored; otherwise the count so far is
      // returned.
      if (stored == 0) stored = EOF;
      break;
    }
    if (*f == 's') {
      while (*in != 0 && !blank(*in))
        ++in;
      if (!skip) failed = true;  // a stored string is not asked of this scanner
      continue;
    }
    char* end = nullptr;
    const int base = *f == 'x' ? 16 : 10;
    const unsigned long long value = *f == 'd'
                                         ? static_cast<unsigned long long>(strtoll(in, &end, base))
                                         : strtoull(in, &end, base);
    if (end == in || (*f != 'x' && *f != 'u' && *f != 'd')) {
      failed = true;
      break;
    }
    in = end;
    if (skip) continue;
    if (longs) {
      *__builtin_va_arg(arguments, unsigned long*) = static_cast<unsigned long>(value);
    } else {
      *__builtin_va_arg(arguments, unsigned*) = static_cast<unsigned>(value);
    }
    ++stored;
  }
  __builtin_va_end(arguments);
  return stored;
}

}  // extern "C"
