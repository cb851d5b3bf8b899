// The whole job on small fixtures: the real program runs unattended on the
// texts of tests/e2e/testdata/<fixture>/txt_in and the published files are
// compared with expected files worked out by hand (see testdata/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using e2e::run_summary;
using e2e::first_difference;
using e2e::mask_date_time;
using e2e::RunDirectory;
using e2e::RunResult;
using e2e::split_lines;

const char kDestination[] = "www.dest.example\n";

fs::path testdata(const std::string& fixture) {
  return fs::path(DOCBASE_SOURCE_DIR) / "tests" / "e2e" / "testdata" / fixture;
}

std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Expected files are kept with LF line ends; the program writes CR LF.
std::string with_crlf(const std::string& lf_text) {
  std::string out;
  for (char c : lf_text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

// What a fixture decides beyond its expected files.
struct FixtureCase {
  std::string name;
  int page_count;
  int group_count;
  std::size_t i_1_entries;         // key-word entries on the page of group 1
  std::size_t s_1_search_lines;    // search lines of the page of group 1
  std::size_t home_group_links;    // group links of the home index
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

const std::size_t kAdvertisingWords = 106;
const std::size_t kAdvertisingSearchLines = 11;

std::map<std::string, std::string> fixture_inputs(const std::string& fixture) {
  std::map<std::string, std::string> inputs;
  for (const auto& entry : fs::directory_iterator(testdata(fixture) / "txt_in")) {
    inputs[entry.path().filename().string()] = read_host_file(entry.path());
  }
  return inputs;
}

std::vector<std::string> published_names(const FixtureCase& c) {
  std::vector<std::string> names = {"files_list.htm", "index.htm"};
  for (int page = 1; page <= c.page_count; ++page) {
    names.push_back("page_" + std::string(page < 10 ? "0" : "") + std::to_string(page) + ".htm");
  }
  for (int group = 1; group <= c.group_count; ++group) {
    names.push_back("i_" + std::to_string(group) + ".htm");
    names.push_back("s_" + std::to_string(group) + ".htm");
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Compares every file of testdata/<fixture>/expected with htm_out.
void expect_published_files(const RunDirectory& run, const std::string& fixture) {
  std::vector<fs::path> expected_files;
  for (const auto& entry : fs::directory_iterator(testdata(fixture) / "expected")) {
    expected_files.push_back(entry.path());
  }
  std::sort(expected_files.begin(), expected_files.end());
  ASSERT_FALSE(expected_files.empty());
  for (const fs::path& file : expected_files) {
    const std::string name = file.filename().string();
    const std::string extension = file.extension().string();
    const bool piece = extension == ".begin" || extension == ".end" || extension == ".part";
    const std::string published = piece ? file.stem().string() : name;
    SCOPED_TRACE(fixture + "/expected/" + name);
    ASSERT_TRUE(run.exists("htm_out/" + published)) << published << " not published";
    const std::string actual = mask_date_time(run.read("htm_out/" + published));
    const std::string expected = with_crlf(read_host_file(file));
    if (extension == ".begin") {
      EXPECT_TRUE(actual.starts_with(expected))
          << first_difference(expected, actual.substr(0, expected.size()));
    } else if (extension == ".end") {
      const std::size_t from = actual.size() > expected.size() ? actual.size() - expected.size() : 0;
      EXPECT_TRUE(actual.ends_with(expected)) << first_difference(expected, actual.substr(from));
    } else if (extension == ".part") {
      EXPECT_TRUE(actual.starts_with(expected) || actual.find("\r\n" + expected) != std::string::npos)
          << "these lines are not in " << published << ":\n"
          << expected;
    } else {
      EXPECT_TRUE(actual == expected) << first_difference(expected, actual);
    }
  }
}

// The working directory after the run: the program, txt_in, htm_out and the
// listing of the last folder the clean-up emptied (wrd_24).
void expect_clean_working_directory(const RunDirectory& run) {
  std::vector<std::string> expected = {"dir_01.txt", "htm_out", "txt_in", e2e::program_file_name()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(run.names(), expected);
  std::string listing = run.read("dir_01.txt");
  std::transform(listing.begin(), listing.end(), listing.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto lines = split_lines(listing);
  ASSERT_EQ(lines.size(), 2u) << listing;
  EXPECT_TRUE(lines[0].ends_with("wrd_24_1.txt")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("wrd_24_2.txt")) << lines[1];
}

void expect_inputs_untouched(const RunDirectory& run, const std::map<std::string, std::string>& inputs,
                             const std::map<std::string, fs::file_time_type>& times) {
  std::vector<std::string> names;
  for (const auto& [name, contents] : inputs) {
    names.push_back(name);
    EXPECT_EQ(run.read("txt_in/" + name), contents) << name;
    EXPECT_EQ(fs::last_write_time(fs::path(run.path()) / "txt_in" / name), times.at(name)) << name;
  }
  EXPECT_EQ(run.names("txt_in"), names);
}

// Installs the program and the fixture's texts, and runs the whole job.
// staged: another build of the program to run in its place, if any.
RunResult run_fixture(const RunDirectory& run, const std::map<std::string, std::string>& inputs,
                      std::map<std::string, fs::file_time_type>* times,
                      const char* staged = nullptr) {
  if (staged != nullptr) {
    run.link_program_from(staged);
  } else {
    run.install_program();
  }
  for (const auto& [name, contents] : inputs) run.add_input(name, contents);
  for (const auto& [name, contents] : inputs) {
    (*times)[name] = fs::last_write_time(fs::path(run.path()) / "txt_in" / name);
  }
  return run.run(kDestination);
}

class DocumentBase : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(DocumentBase, PublishesTheHandDerivedPagesAndCleansUp) {
  const FixtureCase& c = GetParam();
  RunDirectory run(true);
  const auto inputs = fixture_inputs(c.name);
  std::map<std::string, fs::file_time_type> times;
  RunResult r = run_fixture(run, inputs, &times);
  ASSERT_FALSE(r.timed_out) << run_summary(r);
  ASSERT_EQ(r.exit_status, 0) << run_summary(r);
  EXPECT_TRUE(r.out.ends_with("processed 100%\n\n============ INDEXING RESULTS ===========\n\n"
                              "Indexing is done.\n\nview subfolder: \\htm_out\n"
                              "view files: page*.htm, index*.htm, i_*.htm, s_*.htm\n"
                              "You can access the index of all words by double-clicking on any word.\n"
                              "details: www.example.org\n\n<...> any key to continue and end\n"))
      << run_summary(r);

  EXPECT_EQ(run.names("htm_out"), published_names(c));
  expect_published_files(run, c.name);
  expect_clean_working_directory(run);
  expect_inputs_untouched(run, inputs, times);

  // The parts of the advertising page's files that are not compared whole.
  const std::string page_1 = run.read("htm_out/page_01.htm");
  EXPECT_EQ(count_of(page_1, "\" type = \"text/javascript\"ondblclick = "), kAdvertisingWords);
  EXPECT_EQ(count_of(page_1, "\r\n<span hidden id=\""), kAdvertisingWords);
  const std::string index_1 = run.read("htm_out/i_1.htm");
  EXPECT_EQ(count_of(index_1, "</a>&nbsp;&nbsp;&nbsp; ("), c.i_1_entries);
  EXPECT_EQ(count_of(index_1, "\r\n<br> <b> PROMOTE YOUR BRAND WITH OUR PROGRAMS </b>\r\n"), 1u)
      << "no promotion block among the entries of group 1";
  EXPECT_EQ(count_of(run.read("htm_out/s_1.htm"), "\"> web_search </a>\r\n"), c.s_1_search_lines);
  EXPECT_EQ(count_of(run.read("htm_out/index.htm"), "\r\n&nbsp;&nbsp;<a href=\"i_"),
            c.home_group_links);
}

// A budget of one KiB makes every sort and spool of the word index and the
// pages go through temporary files: the published base, the console and
// what the run leaves behind are those of a run that keeps all in memory.
// The program takes no budget below 4 MiB, so the spilling run is made by
// its test build, which differs in that floor only.
TEST_P(DocumentBase, ARunThatSpillsToTemporaryFilesGivesTheSameBase) {
  const FixtureCase& c = GetParam();
  const auto inputs = fixture_inputs(c.name);
  struct Outcome {
    RunResult result;
    std::map<std::string, std::string> files;
  };
  const auto run_with_budget = [&inputs](const RunDirectory& run, const char* budget) {
    if (budget != nullptr) ::setenv("DOCBASE_MEMORY_BUDGET", budget, 1);
    std::map<std::string, fs::file_time_type> times;
    Outcome outcome{run_fixture(run, inputs, &times,
                                budget != nullptr ? DOCBASE_SMALL_BUDGET_PROGRAM_PATH : nullptr),
                    {}};
    ::unsetenv("DOCBASE_MEMORY_BUDGET");
    // The console names the working directory, which differs.
    for (std::string* text : {&outcome.result.out, &outcome.result.err}) {
      for (std::size_t at = text->find(run.path()); at != std::string::npos;
           at = text->find(run.path(), at)) {
        text->replace(at, run.path().size(), "<dir>");
      }
    }
    for (const std::string& name : run.names("htm_out")) {
      outcome.files[name] = mask_date_time(run.read("htm_out/" + name));
    }
    return outcome;
  };
  RunDirectory plain_run(true);
  RunDirectory spilling_run(true);
  const Outcome plain = run_with_budget(plain_run, nullptr);
  const Outcome spilling = run_with_budget(spilling_run, "1K");
  ASSERT_FALSE(spilling.result.timed_out) << run_summary(spilling.result);
  EXPECT_EQ(spilling.result.exit_status, plain.result.exit_status);
  EXPECT_EQ(spilling.result.out, plain.result.out);
  EXPECT_EQ(spilling.result.err, plain.result.err);
  ASSERT_EQ(spilling.files.size(), plain.files.size());
  for (const auto& [name, contents] : plain.files) {
    EXPECT_TRUE(spilling.files.at(name) == contents)
        << name << ": " << first_difference(contents, spilling.files.at(name));
  }
  expect_clean_working_directory(spilling_run);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DocumentBase,
    ::testing::Values(
        // aaa three times on page 3 (alone in group 2); aab, aac on page 2.
        FixtureCase{"three_times", 3, 2, 68, kAdvertisingSearchLines + 3, 70},
        // accessible on pages 1, 3 and 4, across groups 1 and 2.
        FixtureCase{"pages_1_3_4", 4, 2, 70, kAdvertisingSearchLines + 4, 71},
        // 40 words on one line of page 3; the 101st full entry on i_2.
        FixtureCase{"long_line", 3, 2, 67, kAdvertisingSearchLines + 2, 108}),
    [](const ::testing::TestParamInfo<FixtureCase>& param) { return param.param.name; });

// The README's sample texts: the published base holds exactly the five
// pages (the advertising page and four texts, one named with blanks), the
// content list, the home index and the pages of groups 1 (pages 1-4) and 2.
TEST(DocumentBaseSamples, LeavesExactlyThePublishedBase) {
  RunDirectory run(true);
  std::map<std::string, std::string> inputs;
  for (const auto& entry : fs::directory_iterator(fs::path(DOCBASE_SOURCE_DIR) / "samples")) {
    if (entry.path().extension() == ".txt") {
      inputs[entry.path().filename().string()] = read_host_file(entry.path());
    }
  }
  ASSERT_EQ(inputs.size(), 4u);
  std::map<std::string, fs::file_time_type> times;
  RunResult r = run_fixture(run, inputs, &times);
  ASSERT_FALSE(r.timed_out) << run_summary(r);
  ASSERT_EQ(r.exit_status, 0) << run_summary(r);
  EXPECT_EQ(run.names("htm_out"), published_names(FixtureCase{"samples", 5, 2, 0, 0, 0}));
  expect_clean_working_directory(run);
  expect_inputs_untouched(run, inputs, times);
}

TEST(DocumentBaseRepeat, SameInputTwiceGivesTheSameFilesApartFromDateAndTime) {
  RunDirectory run(true);
  const auto inputs = fixture_inputs("long_line");
  std::map<std::string, fs::file_time_type> times;
  RunResult first = run_fixture(run, inputs, &times);
  ASSERT_FALSE(first.timed_out) << run_summary(first);
  ASSERT_EQ(first.exit_status, 0) << run_summary(first);
  std::map<std::string, std::string> first_files;
  for (const std::string& name : run.names("htm_out")) {
    first_files[name] = mask_date_time(run.read("htm_out/" + name));
  }

  // The second run starts where the first left off: same directory, same
  // texts, htm_out and the listing still there.
  RunResult second = run.run(kDestination);
  ASSERT_FALSE(second.timed_out) << run_summary(second);
  ASSERT_EQ(second.exit_status, 0) << run_summary(second);
  std::vector<std::string> first_names;
  for (const auto& [name, contents] : first_files) first_names.push_back(name);
  ASSERT_EQ(run.names("htm_out"), first_names);
  for (const auto& [name, contents] : first_files) {
    const std::string again = mask_date_time(run.read("htm_out/" + name));
    EXPECT_TRUE(again == contents) << name << ": " << first_difference(contents, again);
  }
  EXPECT_NE(first_files["i_1.htm"].find("Date (mm-dd-yy) = MM-DD-YYYY<br>\r\n"
                                        "Time (h:m:s)    = hh:mm:ss<br>\r\n"),
            std::string::npos)
      << "the date and time lines were masked";
  expect_clean_working_directory(run);
  expect_inputs_untouched(run, inputs, times);
}

// The word elements of a published page in order: (id, word).
std::vector<std::pair<std::string, std::string>> word_elements(const std::string& page,
                                                               const std::string& page_name) {
  static const std::string kOpen = "<span id=\"";
  std::vector<std::pair<std::string, std::string>> elements;
  for (std::size_t at = page.find(kOpen); at != std::string::npos; at = page.find(kOpen, at + 1)) {
    const std::size_t id_start = at + kOpen.size();
    const std::string id = page.substr(id_start, 10);
    const std::string head = id + "\" type = \"text/javascript\"ondblclick = \"window.open('" +
                             page_name + "#" + id + "'); window.event.cancelbubble = true;\">";
    if (page.compare(id_start, head.size(), head) != 0) continue;
    const std::size_t word_start = id_start + head.size();
    const std::size_t word_end = page.find("</span>", word_start);
    if (word_end == std::string::npos) break;
    elements.emplace_back(id, page.substr(word_start, word_end - word_start));
  }
  return elements;
}

// Words for a failure message, the long ones by their length.
std::string shown(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (word.size() > 20 ? std::to_string(word.size()) + "-byte word" : word) + "; ";
  }
  return text;
}

std::string repeated(const std::string& piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// Words whose every spelling holds "&nbsp;" have no occurrence and no row
// in the home index; they lie among the other words of the index, and the
// rows around them are all written.
TEST(DocumentBaseHomeIndex, WordsWithoutOccurrencesLieAmongTheRows) {
  std::string text;
  for (int i = 0; i < 60; ++i) {
    const std::string word = (i < 10 ? "w0" : "w") + std::to_string(i);
    text += word + " ";
    if (i % 5 == 2) text += word + "&nbsp;x ";
  }
  RunDirectory run(true);
  std::map<std::string, fs::file_time_type> times;
  RunResult r = run_fixture(run, {{"a.txt", text + "\n"}}, &times);
  ASSERT_FALSE(r.timed_out) << run_summary(r);
  ASSERT_EQ(r.exit_status, 0) << run_summary(r);
  EXPECT_NE(r.out.find("\nIndexing is done.\n"), std::string::npos) << run_summary(r);
  const std::string home_index = run.read("htm_out/index.htm");
  for (int i = 0; i < 60; ++i) {
    const std::string word = (i < 10 ? "w0" : "w") + std::to_string(i);
    EXPECT_EQ(count_of(home_index, "\r\n" + word + "\r\n&nbsp;&nbsp;<a href=\"i_1.htm#"), 1u)
        << word;
  }
  EXPECT_EQ(count_of(home_index, "&nbsp;x"), 0u);
}

// Words of 4095, 4096 and 4097 bytes, in ASCII and in two-byte letters,
// among ordinary words on two pages, and a third page after them: every
// word of up to 4096 bytes keeps its element on its page and its entries in
// the key-word index of its group and in the home index; a longer word
// stays plain text; nothing after the long words is lost.
TEST(DocumentBaseLongWords, WordsUpToTheFieldLimitAreIndexedLongerOnesStayText) {
  const std::string a_umlaut = "\xc3\xa4";
  const std::string ascii_4095(4095, 'w'), ascii_4096(4096, 'w'), ascii_4097(4097, 'w');
  const std::string two_byte_4095 = repeated(a_umlaut, 2047) + "s";
  const std::string two_byte_4096 = repeated(a_umlaut, 2048);
  const std::string two_byte_4097 = two_byte_4096 + "s";
  const std::map<std::string, std::string> inputs = {
      {"a.txt", "alpha beta gamma\n" + ascii_4095 + " delta " + ascii_4096 + " epsilon\n" +
                    ascii_4097 + " zeta\neta theta\n"},
      {"b.txt", "iota " + two_byte_4095 + " kappa\n" + two_byte_4096 + " lambda " + two_byte_4097 +
                    "\nmu nu omicron\n"},
      {"c.txt", "rho sigma tau\n"}};
  struct Page {
    std::string name;
    std::string group_page;  // the key-word index page of its group
    std::vector<std::string> words;
    std::string plain;  // a line that keeps no element
  };
  // Three inputs: group 1 holds pages 1 to 3, group 2 page 4.
  const std::vector<Page> pages = {
      {"page_02.htm", "i_1.htm",
       {"htm_wrk\\a.htm", "alpha", "beta", "gamma", ascii_4095, "delta", ascii_4096, "epsilon",
        "zeta", "eta", "theta"},
       "<br>" + ascii_4097 + " "},
      {"page_03.htm", "i_1.htm",
       {"htm_wrk\\b.htm", "iota", two_byte_4095, "kappa", two_byte_4096, "lambda", "omicron"},
       " " + two_byte_4097 + "\r\n<br>mu nu \r\n"},
      {"page_04.htm", "i_2.htm", {"htm_wrk\\c.htm", "rho", "sigma", "tau"}, ""}};

  RunDirectory run(true);
  std::map<std::string, fs::file_time_type> times;
  RunResult r = run_fixture(run, inputs, &times);
  ASSERT_FALSE(r.timed_out) << run_summary(r);
  ASSERT_EQ(r.exit_status, 0) << run_summary(r);
  EXPECT_NE(r.out.find("\nIndexing is done.\n"), std::string::npos) << run_summary(r);
  EXPECT_EQ(run.names("htm_out"), published_names(FixtureCase{"long_words", 4, 2, 0, 0, 0}));

  EXPECT_EQ(word_elements(run.read("htm_out/page_01.htm"), "page_01.htm").size(),
            kAdvertisingWords);
  const std::string files_list = run.read("htm_out/files_list.htm");
  const std::string home_index = run.read("htm_out/index.htm");
  std::set<std::string> ids;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    const std::string text = run.read("htm_out/" + page.name);
    const auto elements = word_elements(text, page.name);
    std::vector<std::string> words;
    for (const auto& [id, word] : elements) words.push_back(word);
    EXPECT_TRUE(words == page.words) << shown(words);
    EXPECT_NE(text.find(page.plain), std::string::npos) << "no plain text line";
    EXPECT_NE(files_list.find("<a href=\"" + page.name + "\"><span id = \"" + page.name + "\" >" +
                              page.name + "</span></a><br>\r\n"),
              std::string::npos);

    const std::string group_page = run.read("htm_out/" + page.group_page);
    const std::string group = page.group_page.substr(0, page.group_page.size() - 4);
    for (const auto& [id, word] : elements) {
      SCOPED_TRACE(shown({word}));
      EXPECT_TRUE(ids.insert(id).second) << "the id is taken by another word: " << id;
      EXPECT_EQ(count_of(group_page, "<a href=\"" + page.name + "#" + id + "\" id=\"" + id +
                                         "\">" + word + "</a>&nbsp;&nbsp;&nbsp; (" + page.name +
                                         ", 1)"),
                1u);
      EXPECT_EQ(count_of(home_index, "\r\n" + word + "\r\n&nbsp;&nbsp;<a href=\"" +
                                         page.group_page + "#" + id + "\" id=\"" + id + "\">(" +
                                         group),
                1u);
    }
  }
  // A word over the limit is in no index.
  for (const std::string& longer : {ascii_4097, two_byte_4097}) {
    EXPECT_EQ(home_index.find(longer), std::string::npos);
    EXPECT_EQ(run.read("htm_out/i_1.htm").find(longer), std::string::npos);
  }
  expect_clean_working_directory(run);
  expect_inputs_untouched(run, inputs, times);
}

}  // namespace
}  // namespace docbase
