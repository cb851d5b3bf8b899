// The pseudo-random generator of the search pages: a 32-bit linear
// congruential generator that starts from the same state in every run, so
// that the same input always yields the same pages.
#pragma once

#include <cstdint>

namespace docbase {

struct RandomGenerator {
  std::uint32_t state = 1;

  // An integer from 0 to 32767.
  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }
  // A number r with 0 <= r < 1, in steps of 1/32768.
  double next_fraction() { return next() / 32768.0; }
};

}  // namespace docbase
