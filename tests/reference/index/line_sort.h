// Limits of the on-disk line sort (sort_lines in index.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace docbase::reference {

// Lines held in memory and written per chunk file.
inline constexpr std::size_t kChunkLines = 2000;
// The most chunk files merged in one pass.
inline constexpr std::int64_t kFileMax = 50;

}  // namespace docbase::reference
