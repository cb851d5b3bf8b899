/*
 * Turns the text of a budget setting into a byte count and words the refusal when that fails. The
 * parser takes the unit off the end, reads the rest as decimal digits and checks for overflow
 * before each multiplication.
 */
#include "run/budget_setting.h"

#include <cstdint>
#include <limits>

namespace docbase {

namespace {

// Picks the largest unit that divides evenly, so nothing is rounded: 1024 gives "1 KiB", 1536
// gives "1536 bytes".
std::string amount_text(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (std::size_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::size_t> parse_memory_budget(std::string_view text, std::size_t floor) {
  std::size_t unit = std::size_t{1} << 20;
  std::string_view digits = text;
  if (!digits.empty()) {
    switch (digits.back()) {
      case 'K': case 'k': unit = std::size_t{1} << 10; digits.remove_suffix(1); break;
      case 'M': case 'm': digits.remove_suffix(1); break;
      case 'G': case 'g': unit = std::size_t{1} << 30; digits.remove_suffix(1); break;
      default: break;
    }
  }
  // A unit alone, such as "K", is empty by now.
  if (digits.empty()) return std::nullopt;
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  std::size_t amount = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::size_t>(c - '0');
    if (amount > (kMost - digit) / 10) return std::nullopt;
    amount = amount * 10 + digit;
  }
  // With a 64-bit size_t and MiB as the unit, 17592186044415 is the largest amount that passes.
  if (amount > kMost / unit) return std::nullopt;
  const std::size_t bytes = amount * unit;
  if (bytes < floor) return std::nullopt;
  return bytes;
}

std::string memory_budget_refusal(std::string_view variable, std::string_view text,
                                  std::size_t floor) {
  return std::string(variable) + "=" + std::string(text) +
         ": give a whole number of MiB, or a whole number followed by K, M or G, of at least " +
         amount_text(floor);
}

}  // namespace docbase
