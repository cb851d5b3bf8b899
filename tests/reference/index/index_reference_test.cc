// The index stages against a direct reading of their algorithms on random
// small document bases: the group lists by one pass over wrd_08.txt per
// page, the occurrence files by the interpreter's string search, the next
// pages and last occurrences by reading each occurrence file record by
// record as the annotation would.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "reference/index/index.h"
#include "reference/index/index_test_support.h"
#include "reference/index/occurrence_files.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::crlf;
using testing::file_lines;
using testing::file_records;
using testing::record;
using testing::TestEnv;

std::string group_file(const char* prefix, std::int64_t g) {
  return prefix + std::to_string(g) + ".txt";
}

// Words that meet every quirk: case variants, ids and page names inside
// words, quotes, tags.
std::string random_word(std::mt19937& random, int pages) {
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto two_digits = [&] {
    const int n = pick(60);
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
  };
  switch (pick(12)) {
    case 0: return "qid000000" + two_digits();
    case 1: return "0id000000" + two_digits();
    case 2: return "see:page_0" + std::to_string(1 + pick(pages)) + ".htm";
    case 3: return "\"quoted\"";
    case 4: return "<b>bold</b>";
    default: {
      static const char* plain[] = {"alpha", "Alpha", "ALPHA", "beta", "gamma", "end.",
                                    "end", "delta", "Beta", "omega"};
      return plain[pick(10)];
    }
  }
}

void write_random_pages(TestEnv& env, std::mt19937& random, int pages) {
  for (int p = 1; p <= pages; ++p) {
    std::string text;
    const int lines = 1 + static_cast<int>(random() % 4);
    for (int l = 0; l < lines; ++l) {
      std::string line = "<br>";
      const int words = static_cast<int>(random() % 7);
      for (int w = 0; w < words; ++w) line += (w ? " " : "") + random_word(random, pages);
      text += line + "\r\n";
    }
    env.dir.write("page_0" + std::to_string(p) + ".htm", text);
  }
}

// Part of the group lists stage as its plain reading: wrd_08.txt read once
// per page of every group.
void plain_group_lists(TestEnv& env) {
  TextWriter all_groups(*env.fs, "wrd_15.txt");
  for (std::int64_t g = 1; g <= env.ctx.group_count; ++g) {
    TextWriter by_page(*env.fs, group_file("wrd_11_", g));
    TextWriter by_id(*env.fs, group_file("wrd_13_", g));
    TextReader pages(*env.fs, group_file("group_search_", g));
    while (!pages.at_end()) {
      const std::string page = pages.read_field();
      TextWriter page_list(*env.fs, "wrd_10_" + mid(page, 6, find(1, page, ".htm") - 6) + ".txt");
      TextReader keyed(*env.fs, "wrd_08.txt");
      while (!keyed.at_end()) {
        const auto r = keyed.read_record(8);
        if (r[2] != page) continue;
        page_list.write_record({r[2], r[3], r[4], r[5], r[6], r[7]});
        by_page.write_record({r[2], r[3], r[4], r[5], r[6], r[7]});
        by_id.write_record({r[6], r[2], r[3], r[4], r[5], r[6], r[7]});
        all_groups.write_record({r[6], pad_left(g, 5), r[2], r[3], r[4], r[5], r[7]});
      }
    }
  }
}

// The next page as the annotation's reading of the occurrence file gives it.
std::string plain_next_page(FileSystem& fs, const std::string& id, const std::string& page) {
  TextReader file(fs, id + ".txt");
  while (!file.at_end()) {
    if (file.read_record(5)[0] != page) continue;
    std::string after;
    do {
      after = file.read_record(5)[0];
    } while (after == page);
    if (after > page) return after;
  }
  return "";
}

std::int64_t plain_last_occurrence(FileSystem& fs, const std::string& path,
                                   const std::string& page) {
  TextReader file(fs, path);
  std::int64_t count = 0;
  bool found = false;
  while (!file.at_end()) {
    const bool names = find(1, file.read_line(), page) > 0;
    if (!found) {
      found = names;
      ++count;
    } else if (names) {
      ++count;
    } else {
      break;
    }
  }
  return count;
}

std::vector<std::string> id_files(TestEnv& env) {
  std::vector<std::string> names;
  for (const std::string& name : env.dir.names()) {
    if (name.rfind("id", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(IndexReferenceTest, FastStagesMatchThePlainReadingOnRandomBases) {
  int contaminated_files = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int pages = 2 + static_cast<int>(random() % 8);
    TestEnv fast;
    fast.ctx.file_count = 1 + static_cast<int>(random() % 4);
    write_random_pages(fast, random, pages);
    extract_words(fast.ctx);
    number_words(fast.ctx);
    form_page_groups(fast.ctx);
    collect_group_lists(fast.ctx);
    write_group_records(fast.ctx);

    // The plain readings, in a directory of their own.
    TestEnv plain;
    plain.ctx.group_count = fast.ctx.group_count;
    std::vector<std::string> inputs = {"wrd_03.txt", "wrd_08.txt"};
    for (std::int64_t g = 1; g <= fast.ctx.group_count; ++g) {
      inputs.push_back(group_file("group_search_", g));
      inputs.push_back(group_file("wrd_12_", g));
    }
    for (const std::string& name : inputs) plain.dir.write(name, fast.dir.read(name));

    plain_group_lists(plain);
    for (const std::string& name : plain.dir.names()) {
      if (name.rfind("wrd_10_", 0) == 0 || name.rfind("wrd_11_", 0) == 0 ||
          name.rfind("wrd_13_", 0) == 0 || name == "wrd_15.txt") {
        EXPECT_EQ(fast.dir.read(name), plain.dir.read(name)) << name;
      }
    }

    // Group records: the search runs for each id without a file yet, then
    // the file is read for the record's page.
    for (std::int64_t g = 1; g <= fast.ctx.group_count; ++g) {
      std::string expected;
      for (const auto& r : file_records(*plain.fs, group_file("wrd_12_", g), 6)) {
        if (!plain.dir.exists(r[4] + ".txt")) {
          plain.ctx.shell.findstr(r[4], "wrd_03.txt", false, Redirect::to(r[4] + ".txt"));
        }
        expected += record({r[0], r[1], r[2], r[3], r[4], r[5], plain_next_page(*plain.fs, r[4], r[0])});
      }
      EXPECT_EQ(fast.dir.read(group_file("wrd_24_", g)), expected) << "group " << g;
    }

    const auto files = id_files(plain);
    EXPECT_EQ(id_files(fast), files);
    const auto all_pages = file_lines(*fast.fs, "group_page_all.txt");
    for (const std::string& file : files) {
      EXPECT_EQ(fast.dir.read(file), plain.dir.read(file)) << file;
      const std::string id = file.substr(0, file.size() - 4);
      for (const std::string& line : file_lines(*plain.fs, file)) {
        if (line.find("\"" + id + "\"") == std::string::npos) {
          ++contaminated_files;
          break;
        }
      }
      // The scan offered to the annotation, for every page and one that
      // is in no line.
      const auto scan = scan_occurrence_file(*fast.fs, file);
      std::vector<std::string> probes = all_pages;
      probes.push_back("page_99.htm");
      for (const std::string& page : probes) {
        EXPECT_EQ(scan.next_page(page), plain_next_page(*plain.fs, id, page)) << file << " " << page;
        EXPECT_EQ(scan.last_occurrence_on_page(page), plain_last_occurrence(*plain.fs, file, page))
            << file << " " << page;
      }
    }
  }
  // The random words must have reached into other words' files.
  EXPECT_GT(contaminated_files, 10);
}

}  // namespace
}  // namespace docbase::reference
