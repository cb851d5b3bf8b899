// The job runs the classic sequence in the private folder: the screens and
// prompts go to a console of its own that answers every question with
// "continue" and the destination address, shows nothing, and turns the
// "processed N%" lines into progress; a file system that hands every call
// on counts the numbered pages as the page list makes them and as they are
// annotated.
#include "app/build_command_run.h"

#include <memory>
#include <optional>
#include <string>

#include "app/run_sequence.h"
#include "platform/host_folders.h"
#include "platform/posix_env.h"
#include "run/dialogue.h"
#include "workspace/workspace.h"

namespace docbase {

namespace {

class JobConsole : public Console {
 public:
  void write(std::string_view bytes) override {
    for (char c : bytes) {
      if (c != '\n') {
        line_ += c;
        continue;
      }
      take_line();
      line_.clear();
    }
  }
  JobConsole(BuildReport& report, std::string destination, std::string work_texts,
             std::string shown_texts)
      : report_(report),
        destination_(std::move(destination)),
        work_texts_(std::move(work_texts)),
        shown_texts_(std::move(shown_texts)) {}

  // The stages' own lines and the reason after a text's path go on, the
  // texts named where the user keeps them; the interpreter's notes on the
  // working folders (a folder made twice, nothing to delete) are dropped.
  void write_error(std::string_view bytes) override {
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
  void clear() override { screen_.clear(); }
  int width() override { return 80; }
  // Every question is answered with "continue", every stop with "end".
  KeyPoll poll_key() override { return KeyPoll{KeyPoll::pressed, "1"}; }
  void pause() override {}
  std::optional<std::string> read_line() override {
    if (asked_) return std::nullopt;
    asked_ = true;
    return destination_;
  }
  bool input_is_terminal() override { return false; }

  void pages(std::int64_t done, std::int64_t total) {
    done_ = done;
    total_ = total;
    if (percent_ > 0) report_.progress(percent_, done_, total_);
  }
  // Whether the run named its stop on standard error itself.
  bool wrote_stop() const { return wrote_stop_; }
  // The lines since the last rule of hyphens or equals signs: the message
  // of a stop.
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
  void take_line() {
    const std::string_view line = line_;
    if (line.find_first_not_of("-=") == std::string_view::npos && !line.empty()) {
      screen_.clear();
      return;
    }
    screen_.push_back(line_);
    constexpr std::string_view kProcessed = "processed ";
    if (line.starts_with(kProcessed) && line.ends_with("%")) {
      percent_ = std::stoi(std::string(line.substr(kProcessed.size())));
      report_.progress(percent_, done_, total_);
    }
  }

  static constexpr std::string_view kTextFolder = "txt_in\\";

  BuildReport& report_;
  std::string destination_;
  std::string work_texts_, shown_texts_;
  std::string error_;
  bool reason_follows_ = false;
  std::string line_;
  std::vector<std::string> screen_;
  bool asked_ = false;
  bool wrote_stop_ = false;
  int percent_ = 0;
  std::int64_t done_ = 0, total_ = 0;
};

// Counts the numbered pages: copied from their word-source pages while the
// page list is made, replaced by their annotated "_02" copies later.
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
    if (!is_numbered_page_name(to)) return;
    if (from.ends_with("_02.htm")) {
      ++done_;
    } else {
      ++total_;
    }
    console_.pages(done_, total_);
  }

  JobConsole& console_;
  std::int64_t done_ = 0, total_ = 0;
};

}  // namespace

BuildOutcome run_build_job(const BuildJob& job, BuildReport& report) {
  // Until the run has a setting of its own for its threads, it takes them
  // from the environment.
  if (job.jobs > 0) set_environment_value("DOCBASE_JOBS", std::to_string(job.jobs));
  auto fs = make_posix_file_system(job.work_folder);
  // The tool checks look for the program in its working directory.
  const std::string program = derive_program_name(job.settings.module_name);
  fs->open_write(program, false)->close();
  JobConsole console(report, job.destination_address, fs->host_path(kInputFolder) + "/",
                     job.input_shown + "/");
  PageCounter pages(*fs, console);
  auto clock = make_posix_clock();
  Env env{pages, console, *clock};
  BuildOutcome outcome;
  outcome.status = run_program(env, job.settings, "./" + program);
  if (outcome.status != 0 && !console.wrote_stop()) outcome.stop = console.stop_text();
  return outcome;
}

}  // namespace docbase
