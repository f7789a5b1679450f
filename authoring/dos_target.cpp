// authoring/dos_target.cpp - what a document for MS-DOS must be beyond the container's limits.
#include "authoring/dos_target.hpp"

#include <filesystem>

#include "authoring/error.hpp"
#include "authoring/pc_target.hpp"

namespace authoring {

namespace {

// The characters a DOS file name may hold besides letters and digits.
bool DosNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  for (char allowed : std::string("!#$%&'()-@^_`{}~"))
    if (c == allowed) return true;
  return false;
}

}  // namespace

void CheckDosStub(const Bytes& stub, const std::string& path) {
  if (stub.size() < 32 || stub[0] != 'M' || stub[1] != 'Z')
    throw Error(path, 0, 0, "not a DOS stub (no MZ header); --target dos needs selfdoc-dos.exe");
  // A Windows program has an MZ header too, but DOS only shows its message.
  if (KindOfProgram(stub, stub.size()) == ProgramKind::kPe)
    throw Error(path, 0, 0,
                "a Windows stub, which MS-DOS does not run; --target dos needs selfdoc-dos.exe "
                "(--target pc makes one file for both)");
}

std::string DosNameWarning(const std::string& output) {
  const std::filesystem::path name = std::filesystem::path(output).filename();
  const std::string stem = name.stem().string();
  const std::string extension = name.extension().string();
  bool plain = !stem.empty() && stem.size() <= 8;
  for (char c : stem)
    plain = plain && DosNameCharacter(c);
  if (plain && (extension == ".EXE" || extension == ".exe")) return "";
  return output +
         ": DOS starts a program only by a name of at most 8 letters, digits or "
         "_-!#$%&'()@^`{}~ followed by .EXE";
}

}  // namespace authoring
