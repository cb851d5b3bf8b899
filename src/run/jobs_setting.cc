/*
 * Turns the text of a thread setting into a count within the permitted range, words the refusal
 * for other text and supplies the default.
 */
#include "run/jobs_setting.h"

#include <algorithm>
#include <thread>

namespace docbase {

std::optional<std::size_t> parse_jobs(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t jobs = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    jobs = jobs * 10 + static_cast<std::size_t>(c - '0');
    if (jobs > kMostJobs) return std::nullopt;  // also keeps the count from overflowing
  }
  // Tested after the loop because leading zeros are allowed: "04" is 4, while "00" is refused.
  if (jobs == 0) return std::nullopt;
  return jobs;
}

std::string jobs_refusal(std::string_view variable, std::string_view text) {
  return std::string(variable) + "=" + std::string(text) +
         ": give a whole number of threads from 1 to " + std::to_string(kMostJobs);
}

std::size_t default_jobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1.
  return std::clamp<std::size_t>(cores, 1, kMostJobs);
}

}  // namespace docbase
