// Group record files and occurrence files.
//
// An occurrence file holds every line of wrd_03.txt that contains its word
// id anywhere, which is what a string search for the id gives. wrd_03.txt is
// in word order, so a word's own lines come as one run; a line whose word
// text holds another word's id belongs to that file too, at its place in
// wrd_03 order. All files are written in one pass over wrd_03.txt, each line
// appended to every file whose id it contains.
//
// The next page of a group record depends only on its word's occurrence
// file and its page. For a word whose file is just its own run (nearly
// every word) it is read off that run as it passes; the few files that
// other lines reach into are read once after they are complete. The values
// wait in one small file per page until the group record files are written
// page by page; these working files are removed at the end.
#include <memory>
#include <string>
#include <vector>

#include "reference/index/index.h"
#include "reference/index/index_files.h"
#include "reference/index/occurrence_files.h"
#include "reference/index/page_buckets.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

namespace {

std::string occurrence_file(std::string_view id) { return std::string(id) + ".txt"; }

// Which of a set of word ids occur in a line as substrings. Ids are "id"
// and at least 8 digits, so the candidates are found at each "id" of the
// line; any id of another form is searched for directly.
class IdMatcher {
 public:
  explicit IdMatcher(const TextSet& ids) : ids_(ids) {
    for (const std::string& id : ids) {
      if (id_digits(id, 0) + 2 == id.size() && id.size() >= 10) {
        longest_digits_ = std::max(longest_digits_, id.size() - 2);
      } else {
        other_forms_.push_back(id);
      }
    }
  }

  void find_in(std::string_view line, std::vector<std::string_view>* found) const {
    found->clear();
    if (longest_digits_ > 0) {
      for (std::size_t at = line.find("id"); at != std::string_view::npos;
           at = line.find("id", at + 1)) {
        const std::size_t digits = std::min(id_digits(line, at), longest_digits_);
        for (std::size_t n = 8; n <= digits; ++n) {
          const auto candidate = ids_.find(line.substr(at, n + 2));
          if (candidate != ids_.end()) add(*candidate, found);
        }
      }
    }
    for (const std::string& id : other_forms_) {
      if (!id.empty() && line.find(id) != std::string_view::npos) add(id, found);
    }
  }

 private:
  // The number of digits after "id" at position at.
  static std::size_t id_digits(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) != "id") return 0;
    std::size_t end = at + 2;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end - at - 2;
  }
  static void add(std::string_view id, std::vector<std::string_view>* found) {
    for (std::string_view known : *found) {
      if (known == id) return;
    }
    found->push_back(id);
  }

  const TextSet& ids_;
  std::size_t longest_digits_ = 0;
  std::vector<std::string> other_forms_;
};

std::string_view own_id(const std::vector<std::string_view>& fields) {
  return fields.size() >= 5 ? fields[4] : std::string_view{};
}

struct Stage {
  explicit Stage(RunContext& context) : ctx(context) {}

  RunContext& ctx;
  TextSet ids;                  // every word id a group record names
  TextMap<std::size_t> pages;   // every page of the group records -> its slot
  std::vector<std::string> next_files;  // per slot: "id","next page" records
  TextSet reached;              // ids whose files other lines reach into, or split runs
  TextSet started;              // ids whose occurrence file exists
  std::unique_ptr<BucketFiles> next_pages;

  void read_group_records() {
    for (std::int64_t g = 1; g <= ctx.group_count; ++g) {
      TextReader list(ctx.fs, numbered_file("wrd_12_", g));
      while (!list.at_end()) {
        auto r = list.read_record(6);  // page, line, column, word, id, occurrence
        if (!pages.contains(r[0])) {
          next_files.push_back(numbered_file("next_page_", static_cast<std::int64_t>(pages.size()) + 1));
          pages.emplace(std::move(r[0]), pages.size());
        }
        ids.insert(std::move(r[4]));
      }
    }
  }

  // Finds the ids whose occurrence file is more than their own single run.
  void find_reached_ids(const IdMatcher& matcher) {
    TextReader words(ctx.fs, "wrd_03.txt");
    TextSet ended_runs;
    std::string run_id;
    bool first = true;
    std::vector<std::string_view> found;
    while (!words.at_end()) {
      const std::string line = words.read_line();
      const std::string_view own = own_id(split_record_line(line));
      if (first || own != run_id) {
        if (!first) ended_runs.insert(run_id);
        if (ended_runs.contains(own)) reached.emplace(own);
        run_id = std::string(own);
        first = false;
      }
      matcher.find_in(line, &found);
      for (std::string_view id : found) {
        if (id != own) reached.emplace(id);
      }
    }
  }

  std::unique_ptr<TextWriter> open_occurrence_file(std::string_view id) {
    const bool exists = started.contains(id);
    if (!exists) started.emplace(id);
    return std::make_unique<TextWriter>(ctx.fs, occurrence_file(id),
                                        exists ? TextWriter::append : TextWriter::create);
  }

  void keep_next_pages(std::string_view id, const OccurrenceFileScan& scan) {
    std::string record;
    for (const auto& [page, facts] : scan.pages()) {
      if (facts.next_page.empty()) continue;
      const auto slot = pages.find(page);
      if (slot == pages.end()) continue;
      record.clear();
      append_record_line(record, {id, facts.next_page});
      next_pages->add(slot->second, record);
    }
  }

  void write_occurrence_files(const IdMatcher& matcher) {
    TextReader words(ctx.fs, "wrd_03.txt");
    std::string run_id;
    bool first = true;
    std::unique_ptr<TextWriter> run_file;  // the run's own occurrence file
    bool scanning = false;                 // the run's file is the run alone
    OccurrenceFileScan scan;
    const auto end_run = [&] {
      if (run_file) run_file->close();
      run_file.reset();
      if (scanning) keep_next_pages(run_id, scan);
      scanning = false;
    };

    std::vector<std::string_view> found;
    while (!words.at_end()) {
      const std::string line = words.read_line();
      const std::string_view own = own_id(split_record_line(line));
      if (first || own != run_id) {
        end_run();
        run_id = std::string(own);
        first = false;
        if (ids.contains(run_id)) {
          run_file = open_occurrence_file(run_id);
          scanning = !reached.contains(run_id);
          scan = OccurrenceFileScan();
        }
      }
      matcher.find_in(line, &found);
      for (std::string_view id : found) {
        if (run_file && id == run_id) {
          run_file->write_line(line);
        } else {
          auto other = open_occurrence_file(id);
          other->write_line(line);
          other->close();
        }
      }
      if (scanning) scan.add_line(line);
    }
    end_run();
  }

  void write_group_record_files() {
    for (std::int64_t g = 1; g <= ctx.group_count; ++g) {
      TextReader list(ctx.fs, numbered_file("wrd_12_", g));
      TextWriter records(ctx.fs, numbered_file("wrd_24_", g));
      std::string loaded_page;
      bool loaded = false;
      TextMap<std::string> next_of_id;
      while (!list.at_end()) {
        const auto r = list.read_record(6);  // page, line, column, word, id, occurrence
        if (!loaded || r[0] != loaded_page) {
          load_next_pages(r[0], &next_of_id);
          loaded_page = r[0];
          loaded = true;
        }
        const auto next = next_of_id.find(r[4]);
        records.write_record({r[0], r[1], r[2], r[3], r[4], r[5],
                              next == next_of_id.end() ? std::string_view{} : next->second});
      }
      list.close();
      records.close();
    }
  }

  void load_next_pages(std::string_view page, TextMap<std::string>* next_of_id) {
    next_of_id->clear();
    const auto slot = pages.find(page);
    if (slot == pages.end()) return;
    TextReader values(ctx.fs, next_files[slot->second]);
    while (!values.at_end()) {
      auto r = values.read_record(2);
      (*next_of_id)[std::move(r[0])] = std::move(r[1]);
    }
  }
};

}  // namespace

void write_group_records(RunContext& ctx) {
  Stage stage(ctx);
  stage.read_group_records();
  const IdMatcher matcher(stage.ids);
  stage.find_reached_ids(matcher);
  stage.next_pages = std::make_unique<BucketFiles>(ctx.fs, stage.next_files);

  stage.write_occurrence_files(matcher);
  // An id that no line contains still gets its (empty) file, as the search
  // would write it.
  for (const std::string& id : stage.ids) {
    if (!stage.started.contains(id)) stage.open_occurrence_file(id)->close();
  }
  for (const std::string& id : stage.reached) {
    if (stage.ids.contains(id)) {
      stage.keep_next_pages(id, scan_occurrence_file(ctx.fs, occurrence_file(id)));
    }
  }
  stage.next_pages->flush();

  stage.write_group_record_files();
  for (const std::string& name : stage.next_files) ctx.fs.remove_file(name);
}

}  // namespace docbase::reference
