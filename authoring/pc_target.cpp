// authoring/pc_target.cpp - Windows programs, MS-DOS programs and the one that is both.
#include "authoring/pc_target.hpp"

#include <cstring>
#include <filesystem>

#include "authoring/error.hpp"
#include "format/format.hpp"

namespace authoring {

namespace {

// The MZ header's fields, as byte offsets.
constexpr size_t kLastPageBytes = 0x02;     // e_cblp
constexpr size_t kPages = 0x04;             // e_cp
constexpr size_t kRelocations = 0x06;       // e_crlc
constexpr size_t kHeaderParagraphs = 0x08;  // e_cparhdr
constexpr size_t kMinAlloc = 0x0A;
constexpr size_t kMaxAlloc = 0x0C;
constexpr size_t kStackSegment = 0x0E;
constexpr size_t kStackPointer = 0x10;
constexpr size_t kChecksum = 0x12;
constexpr size_t kEntryOffset = 0x14;
constexpr size_t kCodeSegment = 0x16;
constexpr size_t kPeOffset = 0x3C;     // e_lfanew
constexpr size_t kPeHeaderBytes = 24;  // the signature and the file header

unsigned U16(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8;
}

void PutU16(Bytes* b, size_t at, unsigned value) {
  (*b)[at] = static_cast<uint8_t>(value);
  (*b)[at + 1] = static_cast<uint8_t>(value >> 8);
}

bool IsMz(const Bytes& b, size_t size) {
  return size >= 32 && b.size() >= size && b[0] == 'M' && b[1] == 'Z';
}

// Where the PE header lies, or 0 when the MZ program leads to none.
size_t PeHeader(const Bytes& b, size_t size) {
  if (!IsMz(b, size) || size < kPeOffset + 4) return 0;
  const size_t at = b[kPeOffset] | b[kPeOffset + 1] << 8 | b[kPeOffset + 2] << 16 |
                    static_cast<size_t>(b[kPeOffset + 3]) << 24;
  if (at < 0x40 || at + kPeHeaderBytes > size) return 0;
  return std::memcmp(b.data() + at, "PE\0\0", 4) == 0 ? at : 0;
}

// The bytes DOS loads of an MZ program: from the header's end to the size the header gives.
size_t LoadModuleEnd(const Bytes& b) {
  const unsigned pages = U16(b, kPages);
  const unsigned last = U16(b, kLastPageBytes);
  return pages == 0 ? 0 : (pages - (last != 0 ? 1 : 0)) * 512 + last;
}

}  // namespace

ProgramKind KindOfProgram(const Bytes& file, size_t stub_size) {
  if (stub_size >= 20 && file.size() >= 20 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' &&
      file[3] == 'F')
    return ProgramKind::kElf;
  if (!IsMz(file, stub_size)) return ProgramKind::kUnknown;
  const size_t pe = PeHeader(file, stub_size);
  if (pe == 0) return ProgramKind::kMz;
  // A plain Windows program's MZ header covers only itself and a message for DOS, which lie
  // before the PE header; the combined one's DOS program lies behind the PE image.
  return U16(file, kHeaderParagraphs) * size_t{16} > pe ? ProgramKind::kCombined : ProgramKind::kPe;
}

std::string ProgramKindName(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::kElf:
      return "ELF";
    case ProgramKind::kMz:
      return "MZ (MS-DOS)";
    case ProgramKind::kPe:
      return "PE (Windows)";
    case ProgramKind::kCombined:
      return "PE and MZ (Windows and MS-DOS)";
    case ProgramKind::kUnknown:
      break;
  }
  return "unknown";
}

std::string WindowsMachine(const Bytes& file) {
  const size_t pe = PeHeader(file, file.size());
  if (pe == 0) return "windows-unknown";
  const unsigned machine = U16(file, pe + 4);
  if (machine == 0x8664) return "windows-x86_64";
  if (machine == 0x14C) return "windows-i686";
  return "windows-unknown";
}

void CheckWindowsStub(const Bytes& stub, const std::string& path) {
  if (KindOfProgram(stub, stub.size()) != ProgramKind::kPe)
    throw Error(path, 0, 0,
                "not a Windows stub (no PE header); --target windows-x86_64 needs "
                "selfdoc-windows.exe");
}

void CheckPcStub(const Bytes& stub, const std::string& path) {
  if (KindOfProgram(stub, stub.size()) != ProgramKind::kCombined)
    throw Error(path, 0, 0,
                "not a stub for any PC (no MS-DOS program behind a PE image); --target pc needs "
                "selfdoc-pc.exe");
}

std::string WindowsNameWarning(const std::string& output) {
  std::string extension = std::filesystem::path(output).filename().extension().string();
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == ".exe") return "";
  return output + ": Windows starts a program only by a name that ends in .exe";
}

Bytes CombineStubs(const Bytes& windows, const std::string& windows_path, const Bytes& dos,
                   const std::string& dos_path) {
  CheckWindowsStub(windows, windows_path);
  if (KindOfProgram(dos, dos.size()) != ProgramKind::kMz)
    throw Error(dos_path, 0, 0, "not a DOS stub (no MZ header, or a Windows program)");
  // The module is moved as it stands: it may have no relocations to carry over.
  if (U16(dos, kRelocations) != 0)
    throw Error(dos_path, 0, 0, "a DOS stub with relocations cannot be combined");
  const size_t module_start = U16(dos, kHeaderParagraphs) * size_t{16};
  const size_t module_end = LoadModuleEnd(dos);
  if (module_start < 32 || module_end <= module_start || module_end > dos.size())
    throw Error(dos_path, 0, 0, "its MZ header does not describe the file");
  Bytes file = windows;
  file.resize((file.size() + 15) / 16 * 16, 0);
  const size_t module_at = file.size();
  if (module_at / 16 > 0xFFFF) throw Error(windows_path, 0, 0, "too large to carry a DOS program");
  file.insert(file.end(), dos.begin() + static_cast<std::ptrdiff_t>(module_start),
              dos.begin() + static_cast<std::ptrdiff_t>(module_end));
  const size_t size = file.size();
  if (size > 0xFFFF * 512) throw Error(windows_path, 0, 0, "too large for MS-DOS");
  PutU16(&file, kLastPageBytes, static_cast<unsigned>(size % 512));
  PutU16(&file, kPages, static_cast<unsigned>((size + 511) / 512));
  PutU16(&file, kRelocations, 0);
  PutU16(&file, kHeaderParagraphs, static_cast<unsigned>(module_at / 16));
  for (size_t field :
       {kMinAlloc, kMaxAlloc, kStackSegment, kStackPointer, kEntryOffset, kCodeSegment})
    PutU16(&file, field, U16(dos, field));
  PutU16(&file, kChecksum, 0);
  // Every stamp, the Windows program's and the DOS program's, says where the document begins.
  int stamps = 0;
  for (size_t at = 0; at + format::kDocumentOffsetStampSize <= file.size(); ++at) {
    if (std::memcmp(file.data() + at, format::kDocumentOffsetMarker,
                    format::kDocumentOffsetMarkerSize) != 0)
      continue;
    format::PutU32(file.data() + at + format::kDocumentOffsetMarkerSize,
                   static_cast<uint32_t>(size));
    ++stamps;
  }
  if (stamps != 2)
    throw Error(windows_path, 0, 0,
                "the two stubs carry " + std::to_string(stamps) + " DocumentOffset stamps, not 2");
  return file;
}

}  // namespace authoring
