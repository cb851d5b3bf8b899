// The whole run on a disk that fills up: wherever the room ends, the run
// stops with exit status 1 and one line naming the file, txt_in stays as it
// was, and the next run with room gives the same document base.
#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TestEnv;

// A disk that holds a given number of bytes written in all: the write that
// would pass the limit lands in part and then fails, as on a full disk.
// Deleting frees nothing, so the limit falls at one point of the run. The
// run's threads may write at once.
class LimitedDisk : public FileSystemWrapper {
 public:
  LimitedDisk(FileSystem& real, std::uint64_t room) : FileSystemWrapper(real), room_(room) {}

  std::unique_ptr<OutputFile> open_write(std::string_view p, bool append) override {
    return std::make_unique<Counted>(*this, target().open_write(p, append), std::string(p));
  }
  std::unique_ptr<OutputFile> try_open_write(std::string_view p, bool append,
                                             FsStatus* status) override {
    auto file = target().try_open_write(p, append, status);
    if (!file) return nullptr;
    return std::make_unique<Counted>(*this, std::move(file), std::string(p));
  }
  FsStatus copy_file(std::string_view from, std::string_view to) override {
    const auto source = target().stat(from);
    if (source && !source->is_dir) {
      std::lock_guard<std::mutex> lock(mutex_);
      take(std::string(to), source->size);
    }
    return target().copy_file(from, to);
  }

  std::uint64_t written() const { return written_; }

 private:
  // Takes n bytes of the room; throws the disk's failure when they do not
  // fit. The caller holds the mutex.
  void take(const std::string& path, std::uint64_t n) {
    if (written_ + n > room_) {
      written_ = room_;
      throw WriteFailure(path, "No space left on device");
    }
    written_ += n;
  }

  class Counted : public OutputFile {
   public:
    Counted(LimitedDisk& disk, std::unique_ptr<OutputFile> file, std::string path)
        : disk_(disk), file_(std::move(file)), path_(std::move(path)) {}
    void write(std::string_view bytes) override {
      std::lock_guard<std::mutex> lock(disk_.mutex_);
      const std::uint64_t left = disk_.room_ - disk_.written_;
      if (bytes.size() > left) file_->write(bytes.substr(0, left));
      disk_.take(path_, bytes.size());
      file_->write(bytes);
    }
    void close() override { file_->close(); }

   private:
    LimitedDisk& disk_;
    std::unique_ptr<OutputFile> file_;
    std::string path_;
  };

  std::mutex mutex_;
  std::uint64_t room_;
  std::uint64_t written_ = 0;
};

// The program's file (the tool checks look for it) and enough pages for
// two groups, with words on several lines each.
void add_inputs(const testing::TempDir& dir) {
  dir.write("www.example.com.exe", "program");
  for (int doc = 1; doc <= 5; ++doc) {
    std::string text;
    for (int line = 1; line <= 12; ++line) {
      text += "document" + std::to_string(doc) + " line" + std::to_string(line) +
              " shared words river stone lantern " + std::to_string(doc * line) + "\r\n";
    }
    dir.write("txt_in/doc " + std::to_string(doc) + ".txt", text);
  }
}

std::map<std::string, std::string> folder_files(const testing::TempDir& dir,
                                                const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& name : dir.names(folder)) files[name] = dir.read(folder + "/" + name);
  return files;
}

// A text long enough that its annotated page, and the group's key-word
// index and search pages, are written in many chunks.
void add_long_input(const testing::TempDir& dir) {
  std::string text;
  for (int line = 1; line <= 2500; ++line) {
    text += "long" + std::to_string(line % 97) + " text river stone " + std::to_string(line) +
            " lantern word" + std::to_string(line % 13) + "\r\n";
  }
  dir.write("txt_in/long.txt", text);
}

struct RunShape {
  std::size_t jobs;
  bool past_cache;  // the pages are written past the system's cache
};

// One whole unattended run on the given file system.
int run_once(TestEnv& t, FileSystem& fs, RunShape shape = {1, false}) {
  t.console.out.clear();
  t.console.err.clear();
  t.console.lines = {"www.dest.example"};
  t.console.keys = {"x"};
  Env env{fs, t.console, t.clock};
  BuildSettings settings = testing::test_build_settings();
  settings.jobs = shape.jobs;
  // Any document base is larger than one byte.
  settings.unwritten_data_limit = shape.past_cache ? 1 : 0;
  return run_program(env, settings, "./www.example.com.exe");
}

// With one thread and with several, where the pages of a group are written
// side by side; and with large pages written past the system's cache,
// chunk by chunk on threads of their own.
class FullDiskTest : public ::testing::TestWithParam<RunShape> {};

INSTANTIATE_TEST_SUITE_P(Threads, FullDiskTest,
                         ::testing::Values(RunShape{1, false}, RunShape{3, false},
                                           RunShape{1, true}, RunShape{3, true}),
                         [](const ::testing::TestParamInfo<RunShape>& info) {
                           return std::to_string(info.param.jobs) + "_threads" +
                                  (info.param.past_cache ? "_past_the_cache" : "");
                         });

TEST_P(FullDiskTest, EveryRunThatRunsOutOfRoomStopsAndTheNextRunRecovers) {
  const RunShape shape = GetParam();
  const auto add_inputs = [&shape](const testing::TempDir& dir) {
    docbase::add_inputs(dir);
    if (shape.past_cache) add_long_input(dir);
  };
  TestEnv reference;
  add_inputs(reference.dir);
  const auto inputs = folder_files(reference.dir, "txt_in");
  LimitedDisk unlimited(*reference.fs, UINT64_MAX);
  ASSERT_EQ(run_once(reference, unlimited, shape), 0) << reference.console.out;
  const auto base = folder_files(reference.dir, "htm_out");
  ASSERT_GE(base.size(), 8u);
  const std::uint64_t total = unlimited.written();

  // The limit falls at spread points of the run, from the first listings
  // to the publication.
  for (const int per_mille : {0, 5, 30, 100, 200, 350, 500, 650, 800, 900, 960, 995}) {
    const std::uint64_t room = total * static_cast<std::uint64_t>(per_mille) / 1000;
    SCOPED_TRACE("room for " + std::to_string(room) + " of " + std::to_string(total) + " bytes");
    TestEnv t;
    add_inputs(t.dir);
    LimitedDisk full(*t.fs, room);
    EXPECT_EQ(run_once(t, full, shape), 1);
    // The stop is one line on standard error, the last, naming the file.
    const std::string& err = t.console.err;
    const std::string last_error = err.substr(err.rfind('\n', err.size() - 2) + 1);
    EXPECT_TRUE(last_error.starts_with("cannot write ") &&
                last_error.ends_with(": No space left on device\n"))
        << err;
    EXPECT_EQ(err.find("cannot write "), err.size() - last_error.size()) << err;
    EXPECT_EQ(t.console.out.find("Indexing is done."), std::string::npos);
    EXPECT_EQ(folder_files(t.dir, "txt_in"), inputs);

    EXPECT_EQ(run_once(t, *t.fs, shape), 0) << t.console.out;
    EXPECT_TRUE(folder_files(t.dir, "htm_out") == base) << "the base differs after the rerun";
    EXPECT_EQ(t.dir.names(), reference.dir.names());
    EXPECT_EQ(folder_files(t.dir, "txt_in"), inputs);
  }
}

// Large pages written past the system's cache, chunk by chunk on threads
// of their own, make the same document base as pages written through it.
TEST(PagesPastTheCache, MakeTheSameDocumentBase) {
  std::map<std::string, std::string> bases[2];
  for (const bool past_cache : {false, true}) {
    TestEnv t;
    add_inputs(t.dir);
    add_long_input(t.dir);
    ASSERT_EQ(run_once(t, *t.fs, RunShape{3, past_cache}), 0) << t.console.out;
    bases[past_cache] = folder_files(t.dir, "htm_out");
  }
  EXPECT_TRUE(bases[0] == bases[1]) << "the bases differ";
  const std::size_t chunk = 1 << 20;
  EXPECT_GT(std::count_if(bases[1].begin(), bases[1].end(),
                          [chunk](const auto& file) { return file.second.size() > 2 * chunk; }),
            1)
      << "the pages are too small to be written in chunks";
}

// Without the dialogue the same phases make the same document base for the
// same destination address: no prompt reads a key, and progress goes to
// the caller instead of the screen.
TEST(JobWithoutDialogue, MakesTheDialoguesDocumentBase) {
  TestEnv classic;
  add_inputs(classic.dir);
  ASSERT_EQ(run_once(classic, *classic.fs), 0) << classic.console.out;

  TestEnv t(false);
  add_inputs(t.dir);
  std::vector<int> progress;
  JobRequest job;
  job.destination_address = "www.dest.example";
  job.progress = [&](int percent) { progress.push_back(percent); };
  EXPECT_EQ(build_document_base(t.env, testing::test_build_settings(), job), 0) << t.console.err;
  EXPECT_TRUE(folder_files(t.dir, "htm_out") == folder_files(classic.dir, "htm_out"));
  EXPECT_EQ(t.dir.names(), classic.dir.names());
  EXPECT_EQ(progress, (std::vector<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(t.console.out.find("processed"), std::string::npos);
  EXPECT_EQ(t.console.pauses, 0);
}

// A stop without the dialogue ends the job at once with status 1.
TEST(JobWithoutDialogue, StopsAtOnceWhenThereIsNoText) {
  TestEnv t(false);
  t.dir.make_dir("txt_in");
  EXPECT_EQ(build_document_base(t.env, testing::test_build_settings(), JobRequest{}), 1);
  EXPECT_EQ(t.console.pauses, 0);
  EXPECT_FALSE(t.dir.exists("htm_out/index.htm"));
}

}  // namespace
}  // namespace docbase
