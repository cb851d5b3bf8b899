// The job runs the run's phases without the dialogue in the private
// folder. Its screens go to a console of its own that shows nothing and
// keeps the lines of a stop; the progress comes through the run's seam,
// and a file system that hands every call on counts the numbered pages as
// the page list makes them and as their annotated copies replace them.
#include "app/build_command_run.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/run_sequence.h"
#include "platform/posix_env.h"
#include "run/file_names.h"

namespace docbase {

namespace {

class JobConsole : public Console {
 public:
  JobConsole(BuildReport& report, std::string work_texts, std::string shown_texts)
      : report_(report), work_texts_(std::move(work_texts)), shown_texts_(std::move(shown_texts)) {}

  // The screens are not shown; the lines since the last rule are kept, as
  // the message of a stop.
  void write(std::string_view bytes) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (char c : bytes) {
      if (c != '\n') {
        line_ += c;
        continue;
      }
      if (!line_.empty() && line_.find_first_not_of("-=") == std::string::npos) {
        screen_.clear();
      } else {
        screen_.push_back(line_);
      }
      line_.clear();
    }
  }
  // The stages' own lines and the reason after a text's path go on, the
  // texts named where the user keeps them; the interpreter's notes on the
  // working folders (a folder made twice, nothing to delete) are dropped.
  void write_error(std::string_view bytes) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    error_ += bytes;
    for (std::size_t end; (end = error_.find('\n')) != std::string::npos;) {
      std::string line = error_.substr(0, end + 1);
      error_.erase(0, end + 1);
      bool pass = reason_follows_;
      reason_follows_ = false;
      if (line.starts_with(work_texts_)) {
        line = shown_texts_ + line.substr(work_texts_.size());
        pass = reason_follows_ = true;
      } else if (line.starts_with(kTextFolder)) {
        line = shown_texts_ + line.substr(kTextFolder.size());
        pass = true;
      } else if (line.starts_with("cannot ") || line.starts_with("internal failure") ||
                 line.starts_with("another run")) {
        pass = wrote_stop_ = true;
      } else if (line.find(" gets no page: ") != std::string::npos) {
        pass = true;
      }
      if (pass) report_.error_line(line);
    }
  }
  void clear() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    screen_.clear();
  }
  int width() override { return 80; }
  // Without the dialogue no prompt asks; a poll ends at once.
  KeyPoll poll_key() override { return KeyPoll{KeyPoll::end_of_input, {}}; }
  void pause() override {}
  std::optional<std::string> read_line() override { return std::nullopt; }
  bool input_is_terminal() override { return false; }

  void percent(int percent) {
    const std::lock_guard<std::mutex> lock(mutex_);
    percent_ = percent;
    report_.progress(percent_, done_, total_);
  }
  void pages(std::int64_t done, std::int64_t total) {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = done;
    total_ = total;
    if (percent_ > 0) report_.progress(percent_, done_, total_);
  }
  // Whether the run named its stop on standard error itself.
  bool wrote_stop() const { return wrote_stop_; }
  std::string stop_text() const {
    std::string text;
    for (const auto& line : screen_) {
      if (line.empty() || line.starts_with("<")) continue;
      if (!text.empty()) text += "; ";
      text += line;
    }
    return text;
  }

 private:
  static constexpr std::string_view kTextFolder = "txt_in\\";

  // The run's threads may write and report at once.
  std::mutex mutex_;
  BuildReport& report_;
  std::string work_texts_, shown_texts_;
  std::string line_, error_;
  std::vector<std::string> screen_;
  bool reason_follows_ = false;
  bool wrote_stop_ = false;
  int percent_ = 0;
  std::int64_t done_ = 0, total_ = 0;
};

// Counts the numbered pages: copied from their word-source pages while the
// page list is made, replaced by their annotated copies later.
class PageCounter : public FileSystemWrapper {
 public:
  PageCounter(FileSystem& target, JobConsole& console)
      : FileSystemWrapper(target), console_(console) {}

  FsStatus copy_file(std::string_view from, std::string_view to) override {
    const FsStatus status = target().copy_file(from, to);
    if (status == FsStatus::ok) count(from, to);
    return status;
  }
  FsStatus rename(std::string_view path, std::string_view new_name) override {
    const FsStatus status = target().rename(path, new_name);
    if (status == FsStatus::ok) count(path, new_name);
    return status;
  }

 private:
  void count(std::string_view from, std::string_view to) {
    if (!names::is_numbered_page(to)) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (from == names::annotated_copy(names::page_stem(to))) {
      ++done_;
    } else {
      ++total_;
    }
    console_.pages(done_, total_);
  }

  JobConsole& console_;
  std::mutex mutex_;  // pages may be put in place on any thread
  std::int64_t done_ = 0, total_ = 0;
};

}  // namespace

BuildOutcome run_build_job(const BuildJob& job, BuildReport& report) {
  auto fs = make_posix_file_system(job.work_folder);
  JobConsole console(report, fs->host_path(names::kInputFolder) + "/", job.input_shown + "/");
  PageCounter pages(*fs, console);
  auto clock = make_posix_clock();
  Env env{pages, console, *clock};
  JobRequest request;
  request.destination_address = job.destination_address;
  request.progress = [&console](int percent) { console.percent(percent); };
  BuildOutcome outcome;
  outcome.status = build_document_base(env, job.settings, request);
  if (outcome.status != 0 && !console.wrote_stop()) outcome.stop = console.stop_text();
  return outcome;
}

}  // namespace docbase
