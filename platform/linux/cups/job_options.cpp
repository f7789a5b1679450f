// platform/linux/cups/job_options.cpp - lpoptions' options parsed and encoded for Create-Job.
#include "platform/linux/cups/job_options.hpp"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform::terminal {

namespace {

// Turns lpoptions text into a bounded table of names and values, then into typed IPP attributes.
// ReadDestinationOptions picks the lines of one destination and hands the rest of each to
// ParseJobOptions, which splits it and stores the pairs through Set. AddJobOptions then chooses a
// type from the name and the text of the value, since the table holds only strings. Because Set
// replaces by name, the order of the calls decides which source wins. AddJobOptions opens no
// group, so the caller must have started the one these attributes belong in.
bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A name that does not fit is dropped, since a cut one would be another option, while a value that
// is too long is cut. When the table is full, new names are ignored but known ones can still be
// replaced.
void Set(JobOptions* options, const char* name, size_t name_length, const char* value) {
  if (name_length == 0 || name_length >= sizeof options->options[0].name) return;
  JobOption* slot = nullptr;
  for (int i = 0; i < options->count; ++i) {
    // The length is compared too, so that "media" does not match the start of a longer name.
    if (std::strlen(options->options[i].name) == name_length &&
        std::strncmp(options->options[i].name, name, name_length) == 0)
      slot = &options->options[i];
  }
  if (slot == nullptr) {
    if (options->count == JobOptions::kMax) return;
    slot = &options->options[options->count++];
  }
  std::memcpy(slot->name, name, name_length);
  slot->name[name_length] = 0;
  std::strncpy(slot->value, value, sizeof slot->value - 1);
  slot->value[sizeof slot->value - 1] = 0;
}

// Accepts one leading minus; an empty string or a lone "-" is no number.
bool AllDigits(const char* s) {
  if (*s == '-') ++s;
  if (*s == 0) return false;
  for (; *s != 0; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

bool IsOneOf(const char* name, const char* const* list) {
  for (; *list != nullptr; ++list)
    if (std::strcmp(name, *list) == 0) return true;
  return false;
}

// Both lists end in a null pointer, which is what stops IsOneOf.
constexpr const char* kEnums[] = {"orientation-requested", "print-quality", "finishings", nullptr};
constexpr const char* kKeywords[] = {"sides",
                                     "media",
                                     "output-bin",
                                     "print-color-mode",
                                     "job-hold-until",
                                     "number-up-layout",
                                     "page-delivery",
                                     "print-scaling",
                                     "multiple-document-handling",
                                     "page-set",
                                     "output-order",
                                     nullptr};

void AddRange(IppRequest* request, const char* name, const char* text) {
  // "1-3,7": each part a range of two 32-bit numbers, a lone page both ends.
  bool first = true;
  // "1-3,7" gives the pair 1, 3 under the name and then 7, 7 under an empty name, which makes it a
  // further value of the same attribute. Text that is no number ends the loop, and the ranges
  // already added stay.
  for (const char* p = text; *p != 0;) {
    char* end = nullptr;
    const long low = std::strtol(p, &end, 10);
    long high = low;
    if (end == p) return;
    p = end;
    if (*p == '-') {
      ++p;
      // An open range such as "5-" runs to the largest 32-bit number. end then still points at the
      // minus, behind p, so the next line leaves p where it is.
      high = *p >= '0' && *p <= '9' ? std::strtol(p, &end, 10) : 0x7FFFFFFF;
      if (end > p) p = end;
    }
    uint8_t bytes[8];
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(low) >> (24 - 8 * i));
      bytes[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(high) >> (24 - 8 * i));
    }
    request->Add(0x33, first ? name : "", bytes, sizeof bytes);
    first = false;
    if (*p == ',') ++p;
  }
}

}  // namespace

void ParseJobOptions(const char* text, JobOptions* options) {
  const char* p = text;
  for (;;) {
    while (Blank(*p))
      ++p;
    if (*p == 0) return;
    const char* name = p;
    while (*p != 0 && *p != '=' && !Blank(*p))
      ++p;
    const size_t name_length = static_cast<size_t>(p - name);
    if (*p != '=') {
      // "no" by itself is too short to be a negation and is stored as an option of that name.
      if (name_length > 2 && std::strncmp(name, "no", 2) == 0)
        Set(options, name + 2, name_length - 2, "false");
      else
        Set(options, name, name_length, "true");
      continue;
    }
    ++p;
    char value[sizeof options->options[0].value];
    size_t n = 0;
    char quote = 0;
    // Blanks end the value only outside quotes. Quotes may open and close in mid-value and are not
    // stored, and one left open runs to the end of the text.
    while (*p != 0 && (quote != 0 || !Blank(*p))) {
      char c = *p++;
      if (quote == 0 && (c == '\'' || c == '"')) {
        quote = c;
        continue;
      }
      if (c == quote) {
        quote = 0;
        continue;
      }
      if (c == '\\' && *p != 0) c = *p++;
      // Characters beyond the room are still consumed, so the next option starts in the right
      // place.
      if (n + 1 < sizeof value) value[n++] = c;
    }
    value[n] = 0;
    Set(options, name, name_length, value);
  }
}

void ReadDestinationOptions(const char* file_text, const char* name, JobOptions* options) {
  const size_t length = std::strlen(name);
  for (const char* line = file_text; *line != 0;) {
    const char* end = std::strchr(line, '\n');
    const size_t n = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
    const char* p = line;
    // The keyword matches in any case, but the destination's name must match exactly. If several
    // lines name it, all are applied in file order and the later values win.
    for (const char* keyword : {"Dest", "Default"}) {
      const size_t k = std::strlen(keyword);
      if (n > k && strncasecmp(p, keyword, k) == 0 && Blank(p[k])) {
        const char* dest = p + k;
        while (dest < line + n && Blank(*dest))
          ++dest;
        // The name must be followed by a blank or the line's end, so "laser" takes neither
        // "laser2" nor "laser/draft".
        if (static_cast<size_t>(line + n - dest) >= length &&
            std::strncmp(dest, name, length) == 0 &&
            (dest + length == line + n || Blank(dest[length]))) {
          char rest[512];
          const size_t r = static_cast<size_t>(line + n - (dest + length));
          // The copy gives ParseJobOptions a zero at the line's end; without it the parser would
          // run on into the next line. A rest of 512 bytes or more is skipped whole.
          if (r < sizeof rest) {
            std::memcpy(rest, dest + length, r);
            rest[r] = 0;
            ParseJobOptions(rest, options);
          }
        }
        break;
      }
    }
    line += end != nullptr ? n + 1 : n;
  }
}

void AddJobOptions(const JobOptions& options, IppRequest* request) {
  for (int i = 0; i < options.count; ++i) {
    const JobOption& o = options.options[i];
    // Tested before the digits, because a single page such as "7" would otherwise go out as a
    // plain integer.
    if (std::strcmp(o.name, "page-ranges") == 0) {
      AddRange(request, o.name, o.value);
    } else if (AllDigits(o.value)) {
      // copies=2 becomes an integer and print-quality=5 an enum. Digits are tested before the
      // keyword list, so a numeric value goes out as a number even under a keyword's name.
      request->AddInteger(IsOneOf(o.name, kEnums) ? ipp::kEnum : ipp::kInteger, o.name,
                          static_cast<int32_t>(std::atol(o.value)));
    } else if (std::strcmp(o.value, "true") == 0 || std::strcmp(o.value, "false") == 0) {
      request->AddBoolean(o.name, o.value[0] == 't');
    } else {
      request->Add(IsOneOf(o.name, kKeywords) ? ipp::kKeyword : ipp::kName, o.name, o.value);
    }
  }
}

}  // namespace platform::terminal
