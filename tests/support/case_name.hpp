// tests/support/case_name.hpp - names for the cases of parameterised tests, made from the
// texts their tables give them, as the test runner allows (letters, digits and '_').
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace test_support {

// "F1 then Q" as case 3 becomes "3_F1_then_Q": the number keeps names apart that a table writes
// alike (" 12" and "12 "), and each run of other characters becomes one '_'.
inline std::string CaseName(size_t index, const std::string& text) {
  std::string name = std::to_string(index) + "_";
  for (unsigned char c : text) {
    if (std::isalnum(c) != 0)
      name.push_back(static_cast<char>(c));
    else if (name.back() != '_')
      name.push_back('_');
  }
  if (name.back() == '_') name.pop_back();
  return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P that names each case by one of its fields:
// NameFrom<&CloseCase::name>().
template <auto Field>
struct NameFrom {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return CaseName(param.index, param.param.*Field);
  }
};

}  // namespace test_support
