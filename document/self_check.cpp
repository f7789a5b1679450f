// document/self_check.cpp - the self-verification test of the program's own file.
//
// The check costs the same for every document: it reads the 4-byte trailer and two blocks of
// 512 bytes, the first of the file and the one that stops one byte short of the trailer. The
// file is opened by its full path whatever its length; only the name shown is cut.
#include "document/self_check.hpp"

#include <cstdint>

#include "format/format.hpp"
#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "platform/platform.hpp"

namespace startup {

namespace {

constexpr int32_t kProgressWaitMs = 1000;
constexpr int32_t kFailureWaitMs = 10000;

struct CheckedFile {
  const char* path;
  platform::File file;
};

[[noreturn]] void FailOn(const CheckedFile& f, int error) {
  platform::FailProgram(error, f.path, nullptr);
}

// A read that brings fewer bytes than asked is an error like any other: the blocks must be whole.
void ReadExactly(const CheckedFile& f, uint32_t position, uint8_t* buffer, uint32_t count) {
  int error = platform::SeekTo(f.file, position);
  if (error != 0) FailOn(f, error);
  uint32_t got = 0;
  error = platform::ReadBlock(f.file, buffer, count, &got);
  if (error != 0) FailOn(f, error);
  if (got != count)
    platform::FailProgram(platform::ShortReadError(), f.path,
                          "the file ends before the checked bytes");
}

uint32_t SizeOf(const CheckedFile& f) {
  uint32_t size = 0;
  const int error = platform::FileSize(f.file, &size);
  if (error != 0) FailOn(f, error);
  // Shorter than this, the last block would begin before the file does.
  if (size < format::kLastBlockFromEnd)
    platform::FailProgram(platform::ShortReadError(), f.path,
                          "the file is too short to hold a checksum");
  return size;
}

}  // namespace

platform::Text<kShownNameMax> ShownName(const char* path) {
  int start = 0;
  int length = 0;
  while (path[length] != 0) {
    // Any of the three separators ends a directory part, whichever system wrote the path.
    const char c = path[length];
    if (c == '/' || c == '\\' || c == ':') start = length + 1;
    ++length;
  }
  int end = start;
  while (end < length && path[end] != '.')
    ++end;
  // Text cuts what does not fit to its first 8 characters.
  return platform::Text<kShownNameMax>(
      platform::TextView(reinterpret_cast<const uint8_t*>(path) + start, end - start));
}

void SelfCheck(const char* program_path, bool quiet, bool on_screen) {
  platform::ClearScreen();
  platform::CursorOff();
  auto* buffer = static_cast<uint8_t*>(platform::AllocateBlock(format::kChecksumBlockSize));
  // The screens name the file as the reader called it (argument 0), in the screen's characters,
  // whatever the path that was opened (through a link, /proc/self/exe).
  const platform::Text<kShownNameMax> name = ShownName(platform::ScreenProgramName());

  if (!quiet) {
    platform::OpenWindow(20, 10, 60, 14, 14, 1, platform::kFrameDouble);
    platform::WriteCentered(20, 60, 11, 14, 1, "Performing Virus check on ");
    platform::WriteCentered(20, 60, 12, 14, 1, name);
    platform::TimedWait(kProgressWaitMs);
  }

  CheckedFile f{program_path, {}};
  int error = platform::OpenForReading(program_path, &f.file);
  if (error != 0) FailOn(f, error);

  uint32_t size = SizeOf(f);
  ReadExactly(f, size - format::kTrailerSize, buffer, format::kTrailerSize);
  const uint32_t expected = format::U32At(buffer);

  ReadExactly(f, 0, buffer, format::kChecksumBlockSize);
  uint32_t sum = format::SumBlock(buffer);
  size = SizeOf(f);
  ReadExactly(f, size - format::kLastBlockFromEnd, buffer, format::kChecksumBlockSize);
  sum += format::SumBlock(buffer);

  error = platform::CloseFile(&f.file);
  if (error != 0) FailOn(f, error);
  platform::ReleaseBlock(buffer);

  if (sum != expected && !on_screen)
    platform::FailProgram(kSelfCheckFailedExit, program_path,
                          "has failed the self-verification test: it may have been accidentally "
                          "corrupted, or infected by a computer virus; nothing of it is written");
  if (sum != expected) FailureScreen(name);

  if (!quiet) {
    platform::WriteCentered(20, 60, 13, 14, 1, "Passed.. program clear.");
    platform::TimedWait(kProgressWaitMs);
    platform::CloseWindow();
  }
  platform::NormalVideo();
  platform::ClearScreen();
  platform::CursorOn();
}

void FailureScreen(platform::TextView name) {
  platform::SetTextColors(7, 0);
  platform::ClearScreen();
  platform::CursorOff();
  platform::Text<48> message(name);
  message.Append(" has failed the self-verification test!!");
  platform::OpenWindow(10, 8, 70, 15, 15, 4, platform::kFrameDouble);
  platform::WriteAt(34, 8, 14, 4, " WARNING!!! ");
  platform::WriteAt(14, 10, 14, 4, message);
  platform::WriteAt(14, 11, 14, 4, "The program may have been accidentally corrupted, or");
  platform::WriteAt(14, 12, 14, 4, "it may have been infected by a computer virus.");
  platform::WriteAt(14, 13, 14, 4, "Please run your Anti-virus program to check your PC.");
  platform::TimedWait(kFailureWaitMs);
  platform::CloseWindow();
  platform::CursorOn();
  platform::NormalVideo();
  platform::ExitProgram(0);
}

}  // namespace startup
