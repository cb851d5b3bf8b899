// The memory budget as a user sets it for one run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace docbase {

// The smallest budget a run takes.
// The environment variable that sets the budget for one run.
inline constexpr const char* kMemoryBudgetVariable = "DOCBASE_MEMORY_BUDGET";

inline constexpr std::size_t kMemoryBudgetFloor = std::size_t{4} << 20;

// A whole number of MiB, or a whole number followed by K, M or G (KiB, MiB,
// GiB, either letter case), no smaller than floor, in bytes. nullopt for
// anything else: a sign, a fraction, an exponent, blanks, a number that
// overflows, a budget below the floor.
std::optional<std::size_t> parse_memory_budget(std::string_view text, std::size_t floor);

// The one line that stops a run whose budget setting cannot serve: it
// names the variable, its value and what it takes.
std::string memory_budget_refusal(std::string_view variable, std::string_view text,
                                  std::size_t floor);

}  // namespace docbase
