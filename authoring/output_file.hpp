// authoring/output_file.hpp - where the tool's commands write: every output goes through here.
//
// A name is taken as the user means it: a link writes the file it points to (the link stays),
// a device, pipe or socket is written to and never replaced, "-" is standard output; a regular
// file is replaced whole or not at all. What may not be written (a folder, a read-only file,
// one of the command's own inputs) is refused before a byte is written. Every check is made on
// the object the name leads to, held open, and what is written is that object: a name swapped
// for something else meanwhile (a link in a folder others can write) is never written through.
#pragma once

#include <sys/types.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace authoring {

// A file the command reads, which its output may not be: the path and what it is to the
// command ("an input", "the manifest", "the viewer stub").
struct SourceFile {
  std::string path;
  std::string role;
};

// What the bytes are: text for a reader, a document's stored bytes (code page 437, which may
// hold a terminal's control codes), or a program.
enum class OutputKind { kText, kRawBytes, kProgram };

// Writes bytes to the output named. A new or replaced regular file is written under a short
// temporary name in the same folder and renamed into place; a program gets its run bits (as
// the umask allows). standard_output takes the bytes for "-", unless they are raw bytes or a
// program and standard output is a terminal. Throws Error naming the output and the cause; on
// any failure nothing is left behind and an existing file is as it was.
void WriteOutputFile(const std::string& name, const std::string& bytes, OutputKind kind,
                     const std::vector<SourceFile>& sources, std::ostream& standard_output);

// A temporary file that becomes path on Commit, or goes away: when the object is destroyed
// uncommitted, and when SIGINT, SIGTERM or SIGHUP ends the program meanwhile. One at a time.
// It is made in the folder of the name as typed (or the folder given as a descriptor, where it
// becomes base), and renamed in that folder, so that no link swapped in meanwhile is followed.
class PendingFile {
 public:
  PendingFile(const std::string& path, mode_t mode);
  // name is for messages; folder stays the caller's.
  PendingFile(const std::string& name, int folder, const std::string& base, mode_t mode);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Gives the file the owner and group of the one it replaces, where that is allowed.
  void KeepOwner(uid_t owner, gid_t group);
  void Write(const std::string& bytes);
  // Puts the file under path; throws Error (and removes it) when that fails. With only_new,
  // an entry of that name that appeared meanwhile is not replaced.
  void Commit(bool only_new = false);

 private:
  void Fail(int error);
  void Discard();

  std::string path_;
  std::string base_;
  std::string temp_;  // in folder_
  int folder_ = -1;
  int fd_ = -1;
};

}  // namespace authoring
