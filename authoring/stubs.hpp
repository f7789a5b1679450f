// authoring/stubs.hpp - the targets a document can be built for, and where the tool finds the
// viewer stub of each.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace authoring {

struct TargetStub {
  const char* name;  // as --target takes it
  const char* file;  // the stub's file name, beside the tool or in ../lib/selfdoc
};

// Every target, the default first.
const std::vector<TargetStub>& StubTargets();
// The target of that name, or null.
const TargetStub* FindTarget(const std::string& name);
// The target of the machine the tool runs on: its documents run where it runs.
const TargetStub& DefaultTarget();
// The names of all targets, for messages: "linux-x86_64, linux-aarch64".
std::string TargetNames();

// The places where the tool looks for a target's stub, in order: beside the tool (the build
// tree) and ../lib/selfdoc (an installed tool), both taken from the tool's real path, so that a
// link to the tool elsewhere still finds them. Empty when the tool's own path cannot be resolved.
std::vector<std::filesystem::path> StubCandidates(const std::string& tool_path,
                                                  const TargetStub& target);
// The first candidate that is a regular file, or empty.
std::string FindStub(const std::string& tool_path, const TargetStub& target);

}  // namespace authoring
