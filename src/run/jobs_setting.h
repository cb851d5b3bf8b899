// The number of threads a run works with, as a user sets it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace docbase {

// The most threads a run takes.
// The environment variable that sets the thread count for one run.
inline constexpr const char* kJobsVariable = "DOCBASE_JOBS";

inline constexpr std::size_t kMostJobs = 256;

// A whole number of threads from 1 to kMostJobs; nullopt for anything else:
// a sign, blanks, a fraction, zero, a number above the most.
std::optional<std::size_t> parse_jobs(std::string_view text);

// The one line that stops a run whose jobs setting cannot serve: it names
// the variable, its value and what it takes.
std::string jobs_refusal(std::string_view variable, std::string_view text);

// The threads a run takes when nothing is set: one per core the system
// reports, at least one.
std::size_t default_jobs();

}  // namespace docbase
