/*
 * Copies the lines of wrd_03.txt into one file per word id and answers page questions from those
 * files. write_occurrence_files has to run before the two queries, which open the id's file anew
 * on each call and keep no state between calls. next_page_after compares the page field of
 * five-field records, while last_occurrence_on_page searches whole lines for the name.
 */
#include "reference/index/occurrence_files.h"

#include <algorithm>
#include <map>

#include "reference/index/record_files.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

std::string occurrence_file(std::string_view word_id) { return std::string(word_id) + ".txt"; }

void word_ids_in(std::string_view line, const WordIdSet& ids, std::vector<std::string>* found) {
  found->clear();
  constexpr std::size_t kShortestId = 10;  // "id" and eight digits
  // The search resumes one byte on, so an id that starts inside a failed match is still found, as
  // in "idid00000001".
  for (std::size_t at = line.find("id"); at != std::string_view::npos; at = line.find("id", at + 1)) {
    std::size_t digits_end = at + 2;
    while (digits_end < line.size() && line[digits_end] >= '0' && line[digits_end] <= '9') {
      ++digits_end;
    }
    // Every length from ten characters up to the end of the digits is tried: id000000123 is looked
    // up as id00000012, then as id000000123. With fewer than eight digits the loop does not run.
    for (std::size_t end = at + kShortestId; end <= digits_end; ++end) {
      const auto id = ids.find(line.substr(at, end - at));
      if (id != ids.end() && std::find(found->begin(), found->end(), *id) == found->end()) {
        found->push_back(*id);
      }
    }
  }
}

void write_occurrence_files(FileSystem& fs, const WordIdSet& ids) {
  std::map<std::string, std::string, std::less<>> files;  // id -> its lines
  // Makes an entry for each id up front, so that an id without lines still gets its file.
  for (const std::string& id : ids) files[id];
  TextReader words(fs, "wrd_03.txt");
  std::vector<std::string> found;
  while (!words.at_end()) {
    const std::string line = words.read_line();
    word_ids_in(line, ids, &found);
    for (const std::string& id : found) files[id].append(line).append("\r\n");
  }
  for (const auto& [id, lines] : files) {
    TextWriter file(fs, occurrence_file(id));
    file.write_text(lines);
    file.close();
  }
}

std::string next_page_after(FileSystem& fs, std::string_view word_id, std::string_view page) {
  RecordReader file(fs, occurrence_file(word_id));
  while (!file.at_end()) {
    if (file.read_record(5)[0] != page) continue;
    // A run that ends the file has no record after it.
    std::string after(page);
    while (after == page && !file.at_end()) after = file.read_record(5)[0];
    // At the end of the file after still equals page and fails this test. A smaller page is
    // already consumed, which loses nothing, as it cannot start a run of page.
    if (after > page) return after;
  }
  return "";
}

std::int64_t last_occurrence_on_page(FileSystem& fs, std::string_view word_id,
                                     std::string_view page) {
  TextReader file(fs, occurrence_file(word_id));
  std::int64_t count = 0;
  bool in_run = false;
  while (!file.at_end()) {
    const bool names_page = find(1, file.read_line(), page) >= 1;
    // The break comes before the count, so the line after the run is left out, while lines ahead
    // of the run are counted.
    if (in_run && !names_page) break;
    in_run = in_run || names_page;
    ++count;
  }
  return count;
}

}  // namespace docbase::reference
