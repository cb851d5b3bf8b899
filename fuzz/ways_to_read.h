// The ways a fuzz target hands a file to its reader: whole, in pieces of up
// to a thirty-second of it (a byte or two for short inputs), and in large
// pieces. The sizes are drawn from the input's own bytes, so the fuzzer
// reaches every way of splitting a file by changing it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/memory_file_system.h"

namespace docbase::fuzz {

using testing::MemoryFileSystem;
using testing::ReadPieces;

inline std::vector<ReadPieces> ways_to_read(std::string_view data) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : data) hash = (hash ^ c) * 16777619u;
  hash |= 1u;
  return {ReadPieces{}, ReadPieces{hash, static_cast<std::uint32_t>(1 + data.size() / 32)},
          ReadPieces{hash, 5000}};
}

}  // namespace docbase::fuzz
