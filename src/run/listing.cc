/*
 * Turns a wildcard pattern into the sorted entries of one folder, and formats entries and totals
 * as the lines of a listing. find_matches leads the way: the pattern is resolved into folder and
 * name pattern, the folder is listed, the names are filtered, and what remains is sorted. Matching
 * and ordering fold letters through the same function, so names that differ only in ASCII case
 * match the same patterns and sort next to each other. Nothing is kept between calls.
 */
#include "run/listing.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace docbase {

namespace {

// Works on unsigned values, so that bytes from 0x80 up sort after ASCII instead of as negative
// numbers. The locale plays no part.
unsigned char fold_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

// Plain wildcard matching: '*' any run, '?' one byte, ASCII case ignored.
bool glob_match(std::string_view pattern, std::string_view name) {
  // Only the last star is remembered; on a mismatch it takes one more byte and matching resumes
  // after it. "*ab" on "aab": "a" matches, "b" fails against the second "a", the star takes the
  // first "a", and "ab" then fits.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // Tested before the literal comparison, or a "*" in the name would use up the star as an
    // ordinary byte.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || fold_byte(pattern[p]) == fold_byte(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so only stars could be skipped: "a*" takes "a", "a?" does not.
  return p == pattern.size();
}

std::string group_thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 becomes
    // "1,234,567". The test on i keeps 123 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// "MM/DD/YYYY  HH:MM AM", local time.
std::string listing_time(std::int64_t mtime) {
  const auto t = static_cast<time_t>(mtime);
  struct tm parts {};
  // A time that cannot be converted prints from zeroed fields, as "01/00/1900  12:00 AM", rather
  // than failing the listing.
  if (localtime_r(&t, &parts) == nullptr) parts = tm{};
  // Hours 0 and 12 both show as 12, and 13 as 1.
  const int hour12 = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
  char text[40];
  // The remainders bound the digits of each number, which keeps the text within the buffer; an
  // ordinary date takes 20 bytes.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d  %02d:%02d %s", (parts.tm_mon + 1) % 100,
                parts.tm_mday % 100, (parts.tm_year + 1900) % 10000, hour12, parts.tm_min % 100,
                parts.tm_hour < 12 ? "AM" : "PM");
  return text;
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // "X.*" also takes the names X takes without any extension, so "*.*"
  // matches every name.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    if (glob_match(pattern, name)) return true;
    // "a.*" takes "a" here, after the full pattern failed for want of a dot. A name with a dot
    // gets no second chance: "a.b.*" does not take "a.b".
    return name.find('.') == std::string_view::npos &&
           glob_match(pattern.substr(0, pattern.size() - 2), name);
  }
  // A trailing dot asks for names without an extension: "*." is every
  // name without a dot.
  if (!pattern.empty() && pattern.back() == '.') {
    return name.find('.') == std::string_view::npos &&
           glob_match(pattern.substr(0, pattern.size() - 1), name);
  }
  return glob_match(pattern, name);
}

bool listing_less(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = fold_byte(a[i]), y = fold_byte(b[i]);
    if (x != y) return x < y;
  }
  // With equal folded bytes the shorter name goes first: "ab" before "abc".
  if (a.size() != b.size()) return a.size() < b.size();
  // The lengths are equal by now, so this covers the whole names: "Readme" goes before "readme".
  // Identical names end in false, as std::sort requires.
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return false;
}

PatternParts split_pattern(std::string_view pattern) {
  const std::size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos) return {"", std::string(pattern)};
  return {std::string(pattern.substr(0, cut)), std::string(pattern.substr(cut + 1))};
}

PatternParts resolve_pattern(FileSystem& fs, std::string_view pattern) {
  PatternParts parts = split_pattern(pattern);
  // Reached by "docs\", which becomes everything in "docs", and by an empty pattern, which becomes
  // everything in the working directory.
  if (parts.name.empty()) {
    parts.name = "*";
  } else if (!has_wildcards(parts.name)) {
    // Asked with the whole pattern. A file or an unknown name keeps its split form and is later
    // matched like any other pattern.
    const auto named = fs.stat(pattern);
    if (named && named->is_dir) parts = {std::string(pattern), "*"};
  }
  return parts;
}

bool has_wildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::string join_path(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return std::string(folder) + "\\" + std::string(name);
}

void sort_listing(std::vector<DirEntry>* entries) {
  std::sort(entries->begin(), entries->end(),
            [](const DirEntry& a, const DirEntry& b) { return listing_less(a.name, b.name); });
}

Matches find_matches(FileSystem& fs, std::string_view pattern, bool files_only) {
  Matches m;
  const PatternParts parts = resolve_pattern(fs, pattern);
  m.folder = parts.folder;
  m.name_pattern = parts.name;
  std::vector<DirEntry> all;
  m.status = fs.list(m.folder, &all);
  // On a failure the entries stay empty, but folder and name pattern are already set. An ok status
  // without entries means that nothing matched.
  if (m.status != FsStatus::ok) return m;
  for (auto& entry : all) {
    if (files_only && entry.is_dir) continue;
    if (wildcard_match(m.name_pattern, entry.name)) m.entries.push_back(std::move(entry));
  }
  sort_listing(&m.entries);
  return m;
}

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out;
  // Text wider than the column is returned whole; without the test the unsigned subtraction would
  // wrap around.
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string listing_line(const DirEntry& entry) {
  std::string line = listing_time(entry.mtime);
  if (entry.is_dir) {
    line += "    <DIR>          ";
  } else {
    // 18 bytes and a blank make 19, the width of the "<DIR>" text above, so the names line up.
    // Sizes of up to 14 digits fit with their commas.
    line += right_aligned(group_thousands(entry.size), 18);
    line += ' ';
  }
  line += entry.name;
  return line;
}

std::string files_summary_line(std::uint64_t files, std::uint64_t bytes) {
  return right_aligned(std::to_string(files), 16) + " File(s) " +
         right_aligned(group_thousands(bytes), 14) + " bytes";
}

std::string folders_summary_line(std::uint64_t folders) {
  return right_aligned(std::to_string(folders), 16) + " Dir(s)";
}

bool lists_dot_entries(std::string_view name_pattern) {
  // The pattern needs at least one star and nothing but stars and dots: "*.*" passes, while "."
  // and "a*" do not.
  return name_pattern.find('*') != std::string_view::npos &&
         name_pattern.find_first_not_of("*.") == std::string_view::npos;
}

}  // namespace docbase
