// authoring/extract_all.hpp - `selfdoc extract --all DIR FILE`: every section's text and a
// manifest that builds the same document again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace authoring {

// The manifest's name in DIR.
constexpr const char* kExtractedManifest = "manifest.ini";

// Writes DIR/section-NNN.txt (UTF-8) for each section and DIR/manifest.ini with the document's
// and every section's settings; building from that manifest with the stub the document was
// built with gives the same bytes. Throws Error for an unreadable document or a file that
// cannot be written.
void ExtractAll(const std::string& file, std::optional<uint32_t> offset, const std::string& dir);

}  // namespace authoring
