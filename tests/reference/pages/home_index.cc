#include "reference/pages/home_index.h"

#include <algorithm>
#include <map>
#include <vector>

#include "reference/index/index.h"
#include "reference/pages/page_pieces.h"
#include "reference/pages/pages.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What the home index needs of one group T: the count table of its group
// occurrence list, built when first needed.
struct GroupCounts {
  std::unordered_set<std::string> table_ids;  // ids of its counted entries
  std::int64_t last_counted_entry = -1;       // ordinal of its last counted entry
  bool built = false;
  std::optional<std::unordered_map<std::string, std::int64_t>> table;
};

std::string list_path(const std::string& t) { return "wrd_11_" + t + ".txt"; }
std::string count_path(const std::string& t) { return "wrd_11_" + t + "_count.txt"; }

// The text after the first colon of the first line holding one, trimmed.
std::optional<std::string> read_count(FileSystem& fs, const std::string& path) {
  TextReader reader(fs, path);
  while (!reader.at_end()) {
    const std::string line = reader.read_line();
    const std::int64_t colon = find(1, line, ":");
    if (colon >= 1) return trim(mid(line, colon + 1));
  }
  return std::nullopt;
}

// First pass over wrd_16.txt: the record total, and per group the ids of
// the entries that take a count (every entry but the very last).
struct Survey {
  std::int64_t records = 0;
  std::map<std::string, GroupCounts> groups;  // T -> counts
};

Survey survey_word_list(FileSystem& fs) {
  Survey survey;
  TextReader list(fs, "wrd_16.txt");
  std::string id;
  std::string group_field;
  std::int64_t entry = 0;
  while (!list.at_end()) {
    auto record = list.read_record(7);
    if (survey.records > 0 && (record[0] != id || record[1] != group_field)) {
      GroupCounts& counts = survey.groups[trim(group_field)];
      if (is_word_id(id)) counts.table_ids.insert(id);
      counts.last_counted_entry = entry;
      ++entry;
    }
    id = std::move(record[0]);
    group_field = std::move(record[1]);
    ++survey.records;
  }
  return survey;
}

std::string group_link(const std::string& g, const std::string& id, const std::string& text) {
  return "&nbsp;&nbsp;<a href=\"i_" + g + ".htm#" + id + "\" id=\"" + id + "\">(i_" + g + text +
         ")</a>";
}

}  // namespace

bool is_word_id(std::string_view text) {
  if (text.size() < 3 || text.substr(0, 2) != "id") return false;
  return std::all_of(text.begin() + 2, text.end(), is_digit);
}

std::optional<std::unordered_map<std::string, std::int64_t>> count_lines_containing_ids(
    FileSystem& fs, std::string_view path, const std::unordered_set<std::string>& ids) {
  TextReader reader(fs, path);
  if (!reader.exists()) return std::nullopt;
  std::unordered_map<std::string, std::int64_t> counts;
  std::size_t fewest_digits = SIZE_MAX;
  std::size_t most_digits = 0;
  for (const auto& id : ids) {
    counts.emplace(id, 0);
    fewest_digits = std::min(fewest_digits, id.size() - 2);
    most_digits = std::max(most_digits, id.size() - 2);
  }
  std::vector<std::string_view> found;
  while (!reader.at_end()) {
    const std::string line = reader.read_line();
    if (ids.empty()) continue;
    // Every id in the line is "id" and a leading part of the digit run after
    // it; an id longer than 8 digits thus also holds shorter-looking ids.
    found.clear();
    for (std::size_t at = line.find("id"); at != std::string::npos; at = line.find("id", at + 1)) {
      std::size_t run = 0;
      while (at + 2 + run < line.size() && is_digit(line[at + 2 + run])) ++run;
      for (std::size_t digits = fewest_digits; digits <= std::min(run, most_digits); ++digits) {
        const std::string_view candidate = std::string_view(line).substr(at, 2 + digits);
        if (ids.count(std::string(candidate)) != 0) found.push_back(candidate);
      }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const auto id : found) ++counts[std::string(id)];
  }
  return counts;
}

void build_home_index(RunContext& ctx) {
  ctx.screen.line("processed 60%");
  ctx.sort_input = "wrd_15.txt";
  ctx.sort_output = "wrd_16.txt";
  sort_lines(ctx);
  Survey survey = survey_word_list(ctx.fs);
  ctx.screen.line("processed 70%");

  TextWriter index(ctx.fs, "index.htm");
  write_page_head(ctx, index, "<title>index of key words</title>");
  write_intro_lines(index);
  write_maker_lines(ctx, index);
  index.write_line("<br><br>");
  write_date_time_lines(ctx, index);
  index.write_line("<br><br>");
  index.write_line("Use a combination of two keys (CTRL + F) to search.");
  index.write_line("<br><br>");

  // The count of an ended entry. The last counted entry of each group runs
  // the line counter itself, so its count file ends as the run's last count
  // for that group left it; the others read the group's count table, built
  // once. A count that cannot be read leaves the previous one standing.
  std::string count;
  const auto take_count = [&](const std::string& id, const std::string& t,
                              std::int64_t entry) {
    GroupCounts& counts = survey.groups[t];
    if (entry == counts.last_counted_entry || !is_word_id(id)) {
      ctx.shell.find_count(id, list_path(t), Redirect::to(count_path(t)));
      if (auto read = read_count(ctx.fs, count_path(t))) count = std::move(*read);
      return;
    }
    if (!counts.built) {
      counts.table = count_lines_containing_ids(ctx.fs, list_path(t), counts.table_ids);
      counts.built = true;
    }
    if (counts.table) count = to_text(counts.table->at(id));
  };

  TextReader list(ctx.fs, "wrd_16.txt");
  bool first = true;
  std::string id;
  std::string group_field;
  std::int64_t entry = 0;
  while (!list.at_end()) {
    auto record = list.read_record(7);
    if (first) {
      index.write_line(record[5]);
      if (survey.records > 2) ctx.screen.line("processed 80%");
    } else if (record[0] != id || record[1] != group_field) {
      take_count(id, trim(group_field), entry);
      ++entry;
      index.write_line(group_link(to_text(text_to_integer(group_field)), id, ",&nbsp;&nbsp;" + count));
      if (record[0] != id) {
        index.write_line("<br>");
        index.write_line(record[5]);
      }
    }
    id = std::move(record[0]);
    group_field = std::move(record[1]);
    first = false;
  }
  if (!first) index.write_line(group_link(to_text(text_to_integer(group_field)), id, ""));
  index.write_line("</body>");
  index.write_line("</html>");
  index.close();
}

}  // namespace docbase::reference
