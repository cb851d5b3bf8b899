/*
 * Builds real directories, with special files made by POSIX calls, and checks both the split that
 * read_input_folder makes and the listings InputFolderView gives from it. The helpers turn entries
 * into strings, so that one comparison covers names, reasons and order. The case twins are
 * separate files, which needs a host file system that tells letter case apart.
 */
#include "workspace/input_folder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix_env.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TempDir;

// Each left-out text as "name: reason [twin]", in the order given.
std::vector<std::string> described(const std::vector<LeftOutText>& left_out) {
  std::vector<std::string> out;
  for (const auto& e : left_out) {
    const char* reason = e.reason == LeftOutReason::windows_name  ? "windows"
                         : e.reason == LeftOutReason::too_long    ? "long"
                         : e.reason == LeftOutReason::not_regular ? "not regular"
                                                                  : "twin of ";
    // twin is empty for the other reasons, so it can be appended to each: a twin reads
    // "CaseName.txt: twin of CASENAME.TXT", a long name ends after "long".
    out.push_back(e.name + ": " + reason + e.twin + (e.is_dir ? " (folder)" : ""));
  }
  return out;
}

std::vector<std::string> text_names(const InputFolder& folder) {
  std::vector<std::string> names;
  for (const auto& e : folder.texts) names.push_back(e.name);
  return names;
}

std::vector<std::string> listed_names(FileSystem& fs, std::string_view folder) {
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs.list(folder, &entries), FsStatus::ok) << folder;
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // Sorts by byte value, not in listing order: "Ok.txt" comes before the name of n's here, since a
  // capital O is below a small n, while text_names keeps it after.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(InputFolder, LeavesOutLongNamesCaseTwinsAndWhatIsNoFile) {
  TempDir dir;
  // With the four bytes of ".txt" these make 240 and 241 bytes, the last length that is taken and
  // the first that is not.
  const std::string longest(236, 'n'), too_long(237, 'n');
  // Both folders get the same entries: the first is the input folder in another letter case, the
  // second shows that the view filters no other folder.
  for (const std::string folder : {"Txt_In", "txt_wrk"}) {
    for (const std::string name : {"casename.txt", "CaseName.txt", "CASENAME.TXT", "Ok.txt",
                                   "a?b.txt"}) {
      dir.write(folder + "/" + name, name);
    }
    dir.write(folder + "/" + longest + ".txt", "240 bytes");
    dir.write(folder + "/" + too_long + ".txt", "241 bytes");
    // Differs from the file Ok.txt in case only and sorts after it, yet must be reported as not
    // regular, not as a twin.
    dir.make_dir(folder + "/ok.txt");
    dir.make_dir(folder + "/b?c.txt");
  }
  auto fs = make_posix_file_system(dir.path());

  // In listing order CASENAME.TXT comes first, so it is the one listed;
  // the folder ok.txt is no text at all, and a folder is no text before
  // its name is looked at.
  const InputFolder input = read_input_folder(*fs);
  EXPECT_EQ(input.status, FsStatus::ok);
  EXPECT_EQ(text_names(input),
            (std::vector<std::string>{"CASENAME.TXT", longest + ".txt", "Ok.txt"}));
  EXPECT_EQ(described(input.left_out),
            (std::vector<std::string>{"a?b.txt: windows", "b?c.txt: not regular (folder)",
                                      "CaseName.txt: twin of CASENAME.TXT",
                                      "casename.txt: twin of CASENAME.TXT",
                                      too_long + ".txt: long", "ok.txt: not regular (folder)"}));

  // Through the view, txt_in lists its texts only, by any name of it, and
  // every other folder lists as it stands.
  InputFolderView view(*fs);
  EXPECT_EQ(listed_names(view, "txt_in"),
            (std::vector<std::string>{"CASENAME.TXT", "Ok.txt", longest + ".txt"}));
  EXPECT_EQ(listed_names(view, "TXT_IN"), listed_names(view, "txt_in"));
  EXPECT_EQ(listed_names(view, dir.path() + "/TXT_IN"), listed_names(view, "txt_in"));
  std::vector<LeftOutEntry> left_out;
  EXPECT_EQ(view.list_left_out("txt_in", &left_out), FsStatus::ok);
  // Nine entries less the three texts: two case twins, the long name, the folder ok.txt and the
  // two names with a question mark.
  EXPECT_EQ(left_out.size(), 6u);
  EXPECT_EQ(listed_names(view, "txt_wrk"), listed_names(*fs, "txt_wrk"));
  // A plain listing hides only the two names with a question mark, so seven of the nine are left.
  EXPECT_EQ(listed_names(view, "txt_wrk").size(), 7u);
}

// Only regular files are texts: a folder, a FIFO, a socket or a link to
// one of them named *.txt is left out.
TEST(InputFolder, OnlyRegularFilesAreTexts) {
  TempDir dir;
  dir.write("txt_in/a.txt", "text");
  dir.make_dir("txt_in/folder.txt");
  ASSERT_EQ(::mkfifo((dir.path() + "/txt_in/fifo.txt").c_str(), 0644), 0);
  // The target is relative to the link's own folder. The link is judged by the FIFO it leads to,
  // so it is left out too.
  ASSERT_EQ(::symlink("fifo.txt", (dir.path() + "/txt_in/to_fifo.txt").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.path() + "/txt_in/socket.txt";
  // sun_path is a short fixed array, so the length is checked before the copy. Being strictly
  // shorter, the path keeps a zero byte behind it from the zeroed address.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  // Binding creates the socket's entry in the folder, and closing the descriptor does not remove
  // it, so the listing still finds it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  auto fs = make_posix_file_system(dir.path());

  const InputFolder input = read_input_folder(*fs);
  EXPECT_EQ(text_names(input), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(described(input.left_out),
            (std::vector<std::string>{"fifo.txt: not regular", "folder.txt: not regular (folder)",
                                      "socket.txt: not regular", "to_fifo.txt: not regular"}));
  InputFolderView view(*fs);
  EXPECT_EQ(listed_names(view, "txt_in"), std::vector<std::string>{"a.txt"});
}

TEST(InputFolder, AMissingFolderHasNoTexts) {
  TempDir dir;
  auto fs = make_posix_file_system(dir.path());
  const InputFolder input = read_input_folder(*fs);
  // The failed listing ends read_input_folder before any entry is gathered: its status is passed
  // on and both lists stay empty.
  EXPECT_EQ(input.status, FsStatus::path_not_found);
  EXPECT_TRUE(input.texts.empty());
  EXPECT_TRUE(input.left_out.empty());
}

}  // namespace
}  // namespace docbase
