// How a fuzz target reports a property that does not hold: a line naming
// it, then an abort, which libFuzzer takes as a finding and keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace docbase::fuzz {

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", property);
  std::abort();
}

}  // namespace docbase::fuzz
