/*
 * Finds, for a word and a page, the number of the last line in the first unbroken run of lines of
 * the word's file that name the page. This is done by reading that file, for one page or for many
 * in one pass. GroupLastOccurrences instead takes the highest occurrence number from the group's
 * records, once its two lists prove to match, and stores the cases where the run gives another
 * value. start_page must come before value, and its calls should follow the page order of
 * wrd_24_G.txt, or value goes back to reading word files.
 */
#include "reference/pages/last_occurrence.h"

#include <algorithm>
#include <functional>

#include "run/strings.h"

namespace docbase::reference {

namespace {

std::string occurrence_file(std::string_view word_id) { return std::string(word_id) + ".txt"; }

std::string group_file(std::string_view stem, std::int64_t group) {
  return std::string(stem) + to_text(group) + ".txt";
}

// An order-free fingerprint of (word id, page, occurrence number) triples:
// the sum of one well-mixed hash per triple.
std::uint64_t triple_hash(std::string_view word_id, std::string_view page,
                          std::string_view occurrence) {
  std::string joined;
  joined.reserve(word_id.size() + page.size() + occurrence.size() + 2);
  // The separators keep the parts distinct: without them, "a" with "bc" would hash like "ab" with
  // "c".
  joined.append(word_id).append(1, '\x1f').append(page).append(1, '\x1f').append(occurrence);
  std::uint64_t x = std::hash<std::string>{}(joined) + 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The sum wraps around in 64 bits and does not depend on order, so two files sorted differently
// can agree; the record count is compared as well.
struct Fingerprint {
  std::uint64_t sum = 0;
  std::uint64_t records = 0;
  bool operator==(const Fingerprint&) const = default;
};

// id_field, page_field, occurrence_field: 0-based positions in the record.
Fingerprint fingerprint(FileSystem& fs, const std::string& path, std::size_t fields,
                        std::size_t id_field, std::size_t page_field,
                        std::size_t occurrence_field) {
  Fingerprint result;
  TextReader reader(fs, path);
  while (!reader.at_end()) {
    const auto record = reader.read_record(fields);
    result.sum += triple_hash(record[id_field], record[page_field], record[occurrence_field]);
    ++result.records;
  }
  return result;
}

}  // namespace

// For lines naming p1, p1, p2, p2, p1 the result is 2 for p1 and 4 for p2. If no line names the
// page, it is the number of lines, and 0 for an empty file.
std::int64_t last_occurrence_on_page(FileSystem& fs, std::string_view word_id,
                                     std::string_view page) {
  TextReader reader(fs, occurrence_file(word_id));
  std::int64_t count = 0;
  bool found = false;
  while (!reader.at_end()) {
    const std::string line = reader.read_line();
    const bool names_page = find(1, line, page) >= 1;
    if (!found) {
      found = names_page;
      ++count;
    } else if (names_page) {
      ++count;
    } else {
      break;
    }
  }
  return count;
}

SubstringMatcher::SubstringMatcher(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (name.empty()) continue;  // an empty text is found nowhere
    // A repeated name keeps its first position, which last_occurrences_on_pages relies on to share
    // results.
    if (!index.emplace(name, i).second) continue;
    if (std::find(lengths.begin(), lengths.end(), name.size()) == lengths.end()) {
      lengths.push_back(name.size());
    }
    first_byte[static_cast<unsigned char>(name[0])] = true;
  }
}

// Tries each distinct name length at each position, so the work per line grows with the number of
// lengths, not of names.
void SubstringMatcher::find_in(std::string_view line, std::vector<std::size_t>* found) const {
  found->clear();
  for (const std::size_t length : lengths) {
    if (length > line.size()) continue;
    for (std::size_t at = 0; at + length <= line.size(); ++at) {
      if (!first_byte[static_cast<unsigned char>(line[at])]) continue;
      const auto hit = index.find(line.substr(at, length));
      if (hit != index.end()) found->push_back(hit->second);
    }
  }
  // A name may occur more than once in a line, and the caller's binary search needs ascending
  // positions.
  std::sort(found->begin(), found->end());
  found->erase(std::unique(found->begin(), found->end()), found->end());
}

std::vector<std::int64_t> last_occurrences_on_pages(FileSystem& fs, std::string_view word_id,
                                                    const std::vector<std::string>& pages) {
  // Per page: 0 until a line names it, then the number of the last line of
  // that first run. in_run holds the pages the previous line named whose run
  // is still open.
  std::vector<std::int64_t> run_end(pages.size(), 0);
  const SubstringMatcher matcher(pages);
  TextReader reader(fs, occurrence_file(word_id));
  std::int64_t line_number = 0;
  std::vector<std::size_t> named;
  std::vector<std::size_t> in_run;
  std::vector<std::size_t> next_run;
  while (!reader.at_end()) {
    const std::string line = reader.read_line();
    ++line_number;
    matcher.find_in(line, &named);
    next_run.clear();
    for (const std::size_t page : named) {
      // A page is taken up at its first naming line or while its run is open. In p1, p1, p2, p2,
      // p1 the fifth line finds p1 already at 2 and no longer in in_run, so it stays 2.
      if (run_end[page] == 0 ||
          std::binary_search(in_run.begin(), in_run.end(), page)) {
        run_end[page] = line_number;
        next_run.push_back(page);
      }
    }
    in_run.swap(next_run);  // stays ascending: named is
  }
  std::vector<std::int64_t> result(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Names that occur twice in pages share the first one's result.
    const auto first = matcher.index.find(pages[i]);
    const std::size_t at = first == matcher.index.end() ? i : first->second;
    result[i] = run_end[at] != 0 ? run_end[at] : line_number;
  }
  return result;
}

GroupLastOccurrences::GroupLastOccurrences(FileSystem& file_system, std::int64_t group)
    : fs(file_system) {
  const std::string records_path = group_file("wrd_24_", group);
  const std::string keywords_path = group_file("wrd_14_", group);
  // Key-word list: word id, page, line, column, word, word id, occurrence.
  // Group record file: page, line, column, word, word id, occurrence, next.
  table_valid = fingerprint(fs, keywords_path, 7, 0, 1, 6) ==
                fingerprint(fs, records_path, 7, 4, 0, 5);
  if (table_valid) {
    TextReader keywords(fs, keywords_path);
    std::string word_id;
    std::vector<std::string> pages;
    std::vector<std::int64_t> highest;
    std::unordered_map<std::string, std::size_t> page_slot;
    const auto settle_word = [&] {
      if (pages.empty()) return;
      const auto values = last_occurrences_on_pages(fs, word_id, pages);
      for (std::size_t i = 0; i < pages.size(); ++i) {
        // With lines p1, p1, p2, p2, p1 and occurrences numbered 1 to 5, the highest for p1 is 5
        // but its first run ends at 2, so 2 is stored.
        if (values[i] != highest[i]) differing[word_id + '\n' + pages[i]] = values[i];
      }
      pages.clear();
      highest.clear();
      page_slot.clear();
    };
    while (!keywords.at_end()) {
      auto record = keywords.read_record(7);
      // The records of a word must stand together, because settle_word closes a word as soon as
      // the id changes. At the first record there is nothing to settle yet.
      if (record[0] != word_id) {
        settle_word();
        word_id = record[0];
      }
      const std::int64_t occurrence = text_to_integer(record[6]);
      const auto [slot, added] = page_slot.emplace(record[1], pages.size());
      if (added) {
        pages.push_back(std::move(record[1]));
        highest.push_back(occurrence);
      } else {
        highest[slot->second] = std::max(highest[slot->second], occurrence);
      }
    }
    settle_word();
    ahead = std::make_unique<TextReader>(fs, records_path);
  }
}

void GroupLastOccurrences::start_page(std::string_view page_name) {
  page = std::string(page_name);
  page_values.clear();
  if (!table_valid) return;
  if (pending.empty() && !ahead->at_end()) pending = ahead->read_record(7);
  // pending carries the first record of the next page over to the next call. A page asked for out
  // of order matches nothing here and leaves page_values empty.
  while (!pending.empty() && pending[0] == page) {
    const std::int64_t occurrence = text_to_integer(pending[5]);
    const auto [entry, added] = page_values.emplace(pending[4], occurrence);
    if (!added) entry->second = std::max(entry->second, occurrence);
    pending.clear();
    if (!ahead->at_end()) pending = ahead->read_record(7);
  }
  for (auto& [word_id, value] : page_values) {
    const auto differs = differing.find(word_id + '\n' + page);
    if (differs != differing.end()) value = differs->second;
  }
}

std::int64_t GroupLastOccurrences::value(std::string_view word_id) {
  const std::string key(word_id);
  const auto known = page_values.find(key);
  if (known != page_values.end()) return known->second;
  // Reached for a word without a stored value, which is how each word starts while table_valid is
  // false; the result is kept until the next page.
  const std::int64_t result = last_occurrence_on_page(fs, word_id, page);
  page_values.emplace(key, result);
  return result;
}

}  // namespace docbase::reference
