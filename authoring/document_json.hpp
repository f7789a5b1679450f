// authoring/document_json.hpp - `selfdoc inspect --json`: a document file described as one JSON
// object for scripts (the keys are listed in docs/format.md and kept stable).
#pragma once

#include <string>

#include "authoring/container.hpp"

namespace authoring {

// The platform a stub runs on, from its first bytes: "linux-x86_64", "linux-aarch64", "dos",
// or "unknown".
std::string StubTarget(const Bytes& file, uint32_t stub_size);

// The object, pretty-printed, with a line end.
std::string InspectJson(const std::string& path, const Bytes& file, const ParsedDocument& d);

}  // namespace authoring
