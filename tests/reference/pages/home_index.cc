#include "reference/pages/home_index.h"

#include <algorithm>
#include <map>
#include <vector>

#include "pages/page_pieces.h"
#include "reference/index/index.h"
#include "reference/index/record_files.h"
#include "reference/pages/page_lines.h"
#include "reference/pages/pages.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

namespace {

// What the home index needs of one group T: the count table of its group
// occurrence list, built when first needed.
struct GroupCounts {
  WordIdSet table_ids;                   // ids of its counted entries
  std::int64_t last_counted_entry = -1;  // ordinal of its last counted entry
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
  RecordReader list(fs, "wrd_16.txt");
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

// "(i_G" and what follows it up to the link's end.
std::string group_link(const std::string& group_field, const std::string& id,
                       std::string_view count_part) {
  const std::string g = to_text(nearest_integer(group_field));
  return pieces({"&nbsp;&nbsp;<a href=\"i_", g, ".htm#", id, "\" id=\"", id, "\">(i_", g,
                 count_part, ")</a>"});
}

}  // namespace

void find_count(RunContext& ctx, std::string_view text, std::string_view file,
                std::string_view count_file) {
  TextWriter out(ctx.fs, count_file);
  std::string name(file);  // the interpreter names it in capitals
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (ctx.fs.open_read(file) == nullptr) {
    ctx.env.console.write_error(pieces({"File not found - ", name, "\n"}));
    return;
  }
  std::int64_t count = 0;
  TextReader lines(ctx.fs, file);
  while (!lines.at_end()) count += contains(lines.read_line(), text) ? 1 : 0;
  write_lines(out, {"", pieces({"---------- ", name, ": ", to_text(count)})});
}

bool is_word_id(std::string_view text) {
  return text.size() >= 10 && text.substr(0, 2) == "id" &&
         std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::unordered_map<std::string, std::int64_t>> count_lines_containing_ids(
    FileSystem& fs, std::string_view path, const WordIdSet& ids) {
  if (fs.open_read(path) == nullptr) return std::nullopt;
  TextReader reader(fs, path);
  std::unordered_map<std::string, std::int64_t> counts;
  for (const std::string& id : ids) counts.emplace(id, 0);
  std::vector<std::string> found;
  while (!reader.at_end()) {
    word_ids_in(reader.read_line(), ids, &found);
    for (const std::string& id : found) ++counts[id];
  }
  return counts;
}

void build_home_index(RunContext& ctx) {
  ctx.screen.line("processed 60%");
  sort_lines(ctx, "wrd_15.txt", "wrd_16.txt");
  Survey survey = survey_word_list(ctx.fs);
  ctx.screen.line("processed 70%");

  TextWriter index(ctx.fs, "index.htm");
  write_index_top(ctx, index);
  write_lines(index, {"<br><br>", "Use a combination of two keys (CTRL + F) to search.", "<br><br>"});

  // The count of an ended entry. The last counted entry of each group runs
  // the line counter itself, so that its count file ends as the counter's
  // last run for the group leaves it; the others read the group's count
  // table, built once, which counts the same lines. A count that cannot be
  // read leaves the previous one standing.
  std::string count;
  const auto take_count = [&](const std::string& id, const std::string& t, std::int64_t entry) {
    GroupCounts& counts = survey.groups[t];
    if (entry == counts.last_counted_entry || !is_word_id(id)) {
      find_count(ctx, id, list_path(t), count_path(t));
      if (auto read = read_count(ctx.fs, count_path(t))) count = std::move(*read);
      return;
    }
    if (!counts.built) {
      counts.table = count_lines_containing_ids(ctx.fs, list_path(t), counts.table_ids);
      counts.built = true;
    }
    if (counts.table) count = to_text(counts.table->at(id));
  };

  RecordReader list(ctx.fs, "wrd_16.txt");
  bool first = true;
  std::string id;
  std::string group_field;
  std::int64_t entry = 0;
  while (!list.at_end()) {
    // word id, group field, page, line, column, word, occurrence number
    auto record = list.read_record(7);
    if (first) {
      index.write_line(record[5]);
      if (survey.records > 2) ctx.screen.line("processed 80%");
    } else if (record[0] != id || record[1] != group_field) {
      take_count(id, trim(group_field), entry);
      ++entry;
      index.write_line(group_link(group_field, id, ",&nbsp;&nbsp;" + count));
      if (record[0] != id) write_lines(index, {"<br>", record[5]});
    }
    id = std::move(record[0]);
    group_field = std::move(record[1]);
    first = false;
  }
  // The very last entry shows no count.
  if (!first) index.write_line(group_link(group_field, id, ""));
  write_lines(index, {"</body>", "</html>"});
  index.close();
}

}  // namespace docbase::reference
