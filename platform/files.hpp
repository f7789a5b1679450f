// platform/files.hpp - the file services: reading the program's own file, writing text files.
//
// Every operation that can fail returns 0 or the I/O error's number (errno on POSIX systems),
// so that the caller can end the program with that number as its exit code.
#pragma once

#include <cstdint>

#include "platform/system.hpp"

namespace platform {

struct File {
  int handle = -1;
};

int OpenForReading(const char* path, File* file);
int FileSize(File file, uint32_t* size);
int FilePosition(File file, uint32_t* position);
int SeekTo(File file, uint32_t position);
// Reads up to count bytes; *got tells how many came. A read that ends early at the end of the
// file is not an error.
int ReadBlock(File file, void* buffer, uint32_t count, uint32_t* got);
// ReadBlock into a far block from offset on: where the block is plain memory, in one read.
int ReadToFar(File file, FarBlock block, uint32_t offset, uint32_t count, uint32_t* got);
int CloseFile(File* file);

// Creates a new, empty file for writing; an entry of that name that exists already is never
// touched (the error is EEXIST), so that a file appearing meanwhile cannot be emptied.
int CreateFile(const char* path, File* file);
// The error CreateFile gives for a name that is taken.
bool NameTaken(int error);
int WriteBytes(File file, const void* bytes, uint32_t count);
// The name of the file CreateFile made last is erased only where that file was made and only
// while it is that file; someone else's entry put under the name meanwhile is left alone.
int EraseFile(const char* path);

// A directory entry of that name exists, whatever its kind or attributes.
bool FileExists(const char* name);

// What the directory entry of that name is, the entry itself and not what a link points to:
// none, a plain (regular) file, or anything else (a directory, a link, a device, a pipe).
enum class EntryKind : uint8_t { kNone, kPlainFile, kOther };
EntryKind KindOfEntry(const char* name);

// Writing a file whole or not at all, one at a time. CreateReplacement opens a new file that
// takes the bytes in place of path; CommitReplacement closes it and puts it under path, replacing
// a file of that name; DiscardReplacement (also done by a failing commit) removes it and leaves
// path as it was. An existing path that may not be written (a read-only file, a directory, a
// link, which is never followed) is refused by CreateReplacement and not touched; a device or a
// pipe is written to in place, never emptied, and one without a reader is refused at once. What
// is decided on is the entry itself, and what is written is that entry: one swapped in after the
// caller's own look is refused, or replaced by the rename without being written through.
int CreateReplacement(const char* path, File* file);
int CommitReplacement(File* file);
void DiscardReplacement(File* file);

// The error a read reports that brought fewer bytes than a caller needed whole (EIO on POSIX
// systems).
int ShortReadError();

// A short description of an I/O error's number, for messages.
const char* FileErrorText(int error);

}  // namespace platform
