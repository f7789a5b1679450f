// tests/startup/built_document.hpp - a document file in a temporary folder, made by the tests'
// document builder and opened by the headless program as its own file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "platform/headless/headless.hpp"
#include "tests/support/document_builder.hpp"

namespace startup_test {

// The program part in front of the document: long enough that the checked blocks are the
// stub's and the trailer's.
constexpr size_t kStubSize = 1500;

struct SectionText {
  std::string title;               // code page 437
  std::vector<std::string> lines;  // code page 437
  bool print = true;
};

class BuiltDocument {
 public:
  BuiltDocument() {
    char pattern[] = "/tmp/built-doc-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    folder_ = pattern;
    path_ = folder_ + "/manual";
  }
  ~BuiltDocument() {
    std::remove(path_.c_str());
    rmdir(folder_.c_str());
  }
  BuiltDocument(const BuiltDocument&) = delete;
  BuiltDocument& operator=(const BuiltDocument&) = delete;

  // Writes the document and makes it the headless program's own file; damaged flips one byte
  // of the stub, which the self-check sums.
  void Write(const std::vector<SectionText>& texts, const std::string& title = "Test manual",
             bool damaged = false) {
    test_support::DocumentSpec spec;
    spec.stub = test_support::PlainStub(kStubSize, 0x90);
    spec.header.title = title;
    for (const SectionText& t : texts) {
      test_support::SectionSpec section = test_support::TextSection(t.title, t.lines);
      section.record.print_enabled = t.print ? 1 : 0;
      spec.sections.push_back(section);
    }
    test_support::Bytes file = texts.size() == 1 ? test_support::OneSectionDocument(spec)
                                                 : test_support::MultiSectionDocument(spec);
    if (damaged) file[7] ^= 0x55;
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    headless::SetProgramPath(path_);
    startup::DocumentOffset = static_cast<uint32_t>(kStubSize);
  }
  const std::string& Path() const { return path_; }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace startup_test
