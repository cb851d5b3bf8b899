/*
 * Runs publish_and_clean on a real temporary directory and checks what it leaves on disk and on
 * the console. lay_out_finished_run writes the files of a finished run together with look-alikes,
 * and the tests then compare the remaining names, file contents and console text. The last test
 * lays out less, to show what happens when htm_out and the page listing are absent.
 */
#include "publish/publish.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_env.h"

namespace docbase {
namespace {

using testing::exit_status_of;
using testing::TestEnv;

// In the order in which TestEnv's directory lists names, since the tests compare the vectors
// element by element.
const std::vector<std::string> kPublished = {
    "files_list.htm", "i_1.htm",     "i_2.htm", "index.htm", "page_01.htm",
    "page_02.htm",    "page_03.htm", "s_1.htm", "s_2.htm"};
// The page groups of the run that made them.
constexpr std::int64_t kGroupCount = 2;

// The working directory as the last stage finds it after a run of two page
// groups, with source pages whose names look like published ones.
void lay_out_finished_run(TestEnv& t) {
  // Each file holds its own name, so a page published under another page's name shows up as wrong
  // content.
  for (const auto& name : kPublished) t.dir.write(name, "published " + name);
  for (const char* name :
       {"f_promote.htm", "f_promote_01.htm", "page_x.htm", "page_x_01.htm", "i_notes_01.htm",
        "s_x_01.htm", "page_04.html", "Page_02_02.htm", "out_null.list", "txt_wrk.list",
        "wrd_01.txt", "WRD_08.TXT", "dir_03.txt", "group_page_all.txt"}) {
    t.dir.write(name, "working file");
  }
  // dir_02.txt as word extraction listed page_*.htm.
  t.dir.write("dir_02.txt",
              "page_01.htm\r\nPage_02.htm\r\npage_02_02.htm\r\npage_03.htm\r\npage_x.htm\r\n"
              "page_x_01.htm\r\n");
  // The working folders need files in them, because a folder can go only after its listed files
  // have been deleted.
  t.dir.write("htm_in/f_promote.htm", "x");
  t.dir.write("htm_in/Notes.htm", "x");
  t.dir.write("htm_wrk/notes.htm", "x");
  t.dir.write("txt_wrk/Notes.txt", "x");
  t.dir.write("wrd_24/id00000001.txt", "x");
  t.dir.write("wrd_24/ID00000002.TXT", "x");
  t.dir.write("txt_in/Notes.txt", "the input");
  t.dir.write("txt_in/i_notes.txt", "another input");
  // A leftover in htm_out: it must be gone before the new pages arrive.
  t.dir.write("htm_out/old_page.htm", "from an earlier run");
  t.dir.write("keep.dat", "the user's own file");
  t.console.keys = {"q"};
}

TEST(PublishTest, PublishesExactlyTheDocumentBaseAndRemovesEverythingElse) {
  TestEnv t;
  lay_out_finished_run(t);

  EXPECT_EQ(exit_status_of([&] { publish_and_clean(t.ctx, kGroupCount); }), 0);

  EXPECT_EQ(t.dir.names("htm_out"), kPublished);
  for (const auto& name : kPublished) {
    EXPECT_EQ(t.dir.read("htm_out/" + name), "published " + name);
  }
  // Only the listing of wrd_24 is left of the run.
  EXPECT_EQ(t.dir.names(), (std::vector<std::string>{"dir_01.txt", "htm_out", "keep.dat",
                                                      "txt_in"}));
  EXPECT_EQ(t.dir.names("txt_in"), (std::vector<std::string>{"Notes.txt", "i_notes.txt"}));
  EXPECT_EQ(t.dir.read("txt_in/Notes.txt"), "the input");
  // The listing is rewritten for each working folder in turn, so the copy that stays names the
  // files of the folder emptied last.
  EXPECT_NE(t.dir.read("dir_01.txt").find("wrd_24"), std::string::npos);
}

TEST(PublishTest, ShowsTheResultsAndWaitsForAnyKey) {
  TestEnv t;
  lay_out_finished_run(t);
  // Two empty entries come before the real key. If one of them ended the wait, "z" would still be
  // in the queue.
  t.console.keys = {"", "", "z"};
  EXPECT_EQ(exit_status_of([&] { publish_and_clean(t.ctx, kGroupCount); }), 0);
  EXPECT_TRUE(t.console.keys.empty());
  const std::string& out = t.console.out;
  EXPECT_EQ(out.rfind("processed 90%\n", 0), 0u) << out;
  const std::string results =
      "processed 100%\n"
      "\n"
      "============ INDEXING RESULTS ===========\n"
      "\n"
      "Indexing is done.\n"
      "\n"
      "view subfolder: \\htm_out\n"
      "view files: page*.htm, index*.htm, i_*.htm, s_*.htm\n"
      "You can access the index of all words by double-clicking on any word.\n"
      "details: www.example.org\n"
      "\n"
      "<...> any key to continue and end\n";
  // Without this check a short output would make the subtraction below wrap around and substr
  // throw.
  ASSERT_GE(out.size(), results.size());
  EXPECT_EQ(out.substr(out.size() - results.size()), results) << out;
}

// The numbered pages exist on disk but no listing names them, so they stay unpublished. The i_ and
// s_ pages come from the group count instead: 2 groups give i_1, i_2, s_1 and s_2.
TEST(PublishTest, CreatesAMissingHtmOutAndPublishesNoPagesWithoutTheirListing) {
  TestEnv t;
  for (const auto& name : kPublished) t.dir.write(name, "published " + name);
  t.console.keys = {"q"};
  EXPECT_EQ(exit_status_of([&] { publish_and_clean(t.ctx, kGroupCount); }), 0);
  EXPECT_EQ(t.dir.names("htm_out"),
            (std::vector<std::string>{"files_list.htm", "i_1.htm", "i_2.htm", "index.htm",
                                      "s_1.htm", "s_2.htm"}));
}

}  // namespace
}  // namespace docbase
