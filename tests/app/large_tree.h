#pragma once

// The large tree that the build generates for the window tests (TOMIL_LARGE_TREE): its pass runs
// long enough for a test to type into the window or close it meanwhile.

#include <cstddef>
#include <string>

#include "testing/scratch_dir.h"

namespace tomil::testing {

inline constexpr std::size_t kLargeTreePersons = 3000;

// The large tree with one more person at its end, on whom the pass fails.
inline std::string LargeTreeFailingLast() {
  std::string tree = ReadFile(std::string(TOMIL_LARGE_TREE));
  tree.insert(tree.rfind("</Pers>"), "<p id=\"last\" x1=\"abc\"/>\n");
  return tree;
}

}  // namespace tomil::testing
