// authoring/stub_hashes.cpp - SHA-256 with OpenSSL's libcrypto, and the table of known stubs.
#include "authoring/stub_hashes.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "authoring/error.hpp"
#include "authoring/files.hpp"
#include "document/document_offset.hpp"

namespace authoring {

namespace fs = std::filesystem;

namespace {

// Upper-case digits are refused, which keeps the table in the one spelling Sha256Hex writes, so
// hashes can be compared as plain strings.
bool IsHex64(const std::string& s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// A word of the table: printable ASCII without blanks, as targets, versions and file names
// the build makes are.
bool IsWord(const std::string& s) {
  // Holds whether char is signed or not: a byte above 127 is either negative and fails the first
  // test, or too large and fails the second.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 127; });
}

[[noreturn]] void TableFails(const std::string& path, int error) {
  throw Error(path, 0, 0, "cannot be written: " + std::string(std::strerror(error)));
}

}  // namespace

std::string Sha256Hex(const uint8_t* bytes, size_t count) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // SHA-256 sets length to 32, so the loop below yields 64 digits.
  if (EVP_Digest(bytes, count, digest, &length, EVP_sha256(), nullptr) != 1)
    throw Error("SHA-256 could not be computed (libcrypto)");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high half comes first: the byte 0xA7 becomes "a7".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// Callers must look at present first: a text refused late may already have filled version and
// target.
StubIdentity ReadStubIdentity(const Bytes& file, size_t stamp_at) {
  StubIdentity id;
  // The text follows the stamp's four-byte number directly.
  const size_t at = stamp_at + 4;
  if (at + startup::kStubIdentitySize > file.size()) return id;
  const char* text = reinterpret_cast<const char*>(file.data() + at);
  // The text ends at its first zero byte, or at the field's end when it fills the field, so
  // nothing behind the field is read.
  const size_t length = strnlen(text, startup::kStubIdentitySize);
  std::istringstream words(std::string(text, length));
  std::string name, extra;
  // Exactly three words are accepted; a fourth refuses the text.
  if (!(words >> name >> id.version >> id.target) || words >> extra) return id;
  // The prefix constant ends in a blank that reading by words has dropped, so it is put back for
  // the comparison.
  if (name + " " != startup::kStubIdentityPrefix || !IsWord(id.version) || !IsWord(id.target))
    return id;
  id.present = true;
  return id;
}

std::string FindStubHashes(const std::string& tool_path) {
  std::error_code ec;
  fs::path real = fs::canonical(tool_path, ec);
  if (ec) return "";
  fs::path folder = real.parent_path();
  for (const fs::path& candidate :
       {folder / kStubHashesName,
        (folder / ".." / "lib" / "selfdoc" / kStubHashesName).lexically_normal()}) {
    // With ec given, a candidate that cannot be examined counts as absent instead of throwing.
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return "";
}

std::vector<KnownStub> ReadStubHashes(const std::string& path) {
  std::istringstream text(ReadWholeFile(path));
  std::vector<KnownStub> stubs;
  std::string line;
  // Comments and empty lines are counted too, so an error names the line an editor shows.
  for (int number = 1; std::getline(text, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    KnownStub s;
    std::string extra;
    if (!(words >> s.sha256 >> s.target >> s.version >> s.file) || words >> extra ||
        !IsHex64(s.sha256) || !IsWord(s.target) || !IsWord(s.version))
      throw Error(path, number, 0, "not a line of SHA256 TARGET VERSION FILE");
    stubs.push_back(s);
  }
  return stubs;
}

void RecordStubHash(const std::string& stub_path, const Bytes& stub, const std::string& table_path,
                    const std::string& given_target) {
  // With two stamps (the stub for any PC) the first program's identity gives the version.
  std::optional<size_t> stamp = FirstOffsetStamp(stub);
  StubIdentity id = stamp ? ReadStubIdentity(stub, *stamp) : StubIdentity{};
  const std::string target = !given_target.empty() ? given_target
                             : id.present          ? id.target
                                                   : "unknown";
  const std::string file = fs::path(stub_path).filename().string();
  const std::string table = !table_path.empty()
                                ? table_path
                                : (fs::path(stub_path).parent_path() / kStubHashesName).string();
  // No O_TRUNC here: the old lines must survive until they have been read under the lock.
  int fd = open(table.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) TableFails(table, errno);
  // Waits for any other holder. The lock spans reading and rewriting, so two stamps at once cannot
  // lose each other's line; closing fd releases it.
  if (flock(fd, LOCK_EX) != 0) {
    // Saved first, because close may change errno.
    int e = errno;
    close(fd);
    TableFails(table, e);
  }
  std::string old;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      close(fd);
      TableFails(table, e);
    }
    old.append(buffer, static_cast<size_t>(n));
  }
  // The heading is written anew each time and old comment lines are dropped below, so it never
  // piles up.
  std::string kept = "# SHA-256 of the genuine selfdoc viewer stubs: SHA256 TARGET VERSION FILE\n";
  std::istringstream lines(old);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string hash, its_target, version, name;
    if (line.empty() || line[0] == '#') continue;
    // Both target and file name must match: the same file name under another target stays, as does
    // a line with fewer than four words.
    if (words >> hash >> its_target >> version >> name && its_target == target && name == file)
      continue;
    kept += line + "\n";
  }
  kept += Sha256Hex(stub.data(), stub.size()) + " " + target + " " +
          (id.present ? id.version : "unknown") + " " + file + "\n";
  int error = 0;
  // Emptied only once the new content is complete in memory; otherwise a shorter table would keep
  // the tail of the old one.
  if (ftruncate(fd, 0) != 0) error = errno;
  for (size_t done = 0; error == 0 && done < kept.size();) {
    // Reading left the file position at the old end, so each write names its own offset. After 100
    // of 250 bytes, the next starts at 100.
    ssize_t put = pwrite(fd, kept.data() + done, kept.size() - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) error = errno;
    if (put > 0) done += static_cast<size_t>(put);
  }
  // A write error may surface only at close; an earlier error takes precedence.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) TableFails(table, error);
}

}  // namespace authoring
