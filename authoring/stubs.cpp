// authoring/stubs.cpp - the table of targets and their stubs' file names.
//
// A target's name is what users type and scripts keep: it never changes. The x86-64 stub keeps
// the name the stub always had.
#include "authoring/stubs.hpp"

#include <system_error>

namespace authoring {

namespace fs = std::filesystem;

namespace {

#if defined(__aarch64__)
// An index into kTargets, so it must keep pointing at the linux-aarch64 entry.
constexpr int kDefault = 1;
#else
constexpr int kDefault = 0;
#endif

// The first two places are tied to kDefault; the order of the rest only shapes the list
// StubTargets gives.
const TargetStub kTargets[] = {
    {"linux-x86_64", "selfdoc-viewer"}, {"linux-aarch64", "selfdoc-viewer-aarch64"},
    {"dos", "selfdoc-dos.exe"},         {"windows-x86_64", "selfdoc-windows.exe"},
    {"pc", "selfdoc-pc.exe"},
};

}  // namespace

// Built on the first call and unchanged afterwards, so the pointers and references the functions
// below hand out stay valid. With kDefault 1 the order is linux-aarch64, linux-x86_64, dos,
// windows-x86_64, pc.
const std::vector<TargetStub>& StubTargets() {
  static const std::vector<TargetStub> targets = [] {
    std::vector<TargetStub> list{kTargets[kDefault]};
    for (int i = 0; i < static_cast<int>(std::size(kTargets)); ++i)
      if (i != kDefault) list.push_back(kTargets[i]);
    return list;
  }();
  return targets;
}

// The name must match exactly, case included.
const TargetStub* FindTarget(const std::string& name) {
  for (const TargetStub& target : StubTargets())
    if (name == target.name) return &target;
  return nullptr;
}

const TargetStub& DefaultTarget() {
  return StubTargets().front();
}

std::string TargetNames() {
  std::string names;
  for (const TargetStub& target : StubTargets())
    names += (names.empty() ? "" : ", ") + std::string(target.name);
  return names;
}

// For a tool at /usr/bin/tool the second place is under /usr/lib/selfdoc, the ".." being resolved
// in the text alone.
std::vector<fs::path> StubCandidates(const std::string& tool_path, const TargetStub& target) {
  std::error_code ec;
  fs::path real = fs::canonical(tool_path, ec);
  if (ec) return {};
  fs::path folder = real.parent_path();
  return {folder / target.file,
          (folder / ".." / "lib" / "selfdoc" / target.file).lexically_normal()};
}

// An unresolvable tool path gives no candidates and so an empty result, the same as when no stub
// is found.
std::string FindStub(const std::string& tool_path, const TargetStub& target) {
  std::error_code ec;
  for (const fs::path& candidate : StubCandidates(tool_path, target))
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  return "";
}

}  // namespace authoring
