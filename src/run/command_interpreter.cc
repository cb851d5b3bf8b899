// The command interpreter's commands, built on FileSystem and Console only.
//
// Outputs follow the interpreter's own forms: file lines end in CR LF,
// console lines in "\n"; failures go to standard error in the interpreter's
// words and never into a redirection file.
#include "run/command_interpreter.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/external_sort.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

namespace {

// The wording depends on the command: a missing folder gives kPathNotFound, a dir pattern without
// a match kNoMatch, and a missing source of copy or sort kFileNotFound.
constexpr std::string_view kPathNotFound = "The system cannot find the path specified.";
constexpr std::string_view kFileNotFound = "The system cannot find the file specified.";
constexpr std::string_view kNoMatch = "File Not Found";
constexpr std::string_view kDuplicate =
    "A duplicate file name exists, or the file cannot be found.";
constexpr std::string_view kNotEmpty = "The directory is not empty.";
constexpr std::string_view kAccessDenied = "Access is denied.";

// Folder recursion of dir /b /s stops here, so that a linked folder that
// leads back into itself cannot recurse without end.
constexpr int kMaxFolderDepth = 32;

// An empty text matches no line, although a plain substring search would find it in all of them.
// Case is ignored by lowering both sides.
bool contains_text(std::string_view line, std::string_view text, bool ignore_case) {
  if (text.empty()) return false;
  return ignore_case ? contains(lower(line), lower(text)) : contains(line, text);
}

void report(Console& console, std::string_view message) {
  std::string out(message);
  out += '\n';
  console.write_error(out);
}

// io_error has no wording of its own and gets the text after the switch. The views point to string
// literals, so callers may keep them.
std::string_view status_message(FsStatus status) {
  switch (status) {
    case FsStatus::file_not_found: return kFileNotFound;
    case FsStatus::path_not_found: return kPathNotFound;
    case FsStatus::already_exists: return kDuplicate;
    case FsStatus::not_empty: return kNotEmpty;
    case FsStatus::not_allowed: return kAccessDenied;
    case FsStatus::io_error:
    case FsStatus::ok: break;
  }
  return "The request could not be performed because of an I/O device error.";
}

// Why a file for a command's output could not be made.
std::string_view unwritable_message(FsStatus status) {
  // A device error therefore reads like a missing folder here, whereas status_message tells the
  // two apart.
  return status == FsStatus::not_allowed ? kAccessDenied : kPathNotFound;
}

// A path the way the interpreter names it in messages: the host path.
std::string message_path(FileSystem& fs, std::string_view path) {
  // A relative path gets the working directory in front and backslashes become slashes: in /work,
  // "out\a.txt" becomes "/work/out/a.txt". The file need not exist, as del uses this for patterns
  // that matched nothing.
  std::string out;
  if (path.empty() || (path.front() != '/' && path.front() != '\\')) {
    out = fs.working_directory();
    if (out.empty() || out.back() != '/') out += '/';
  }
  for (char c : path) out += c == '\\' ? '/' : c;
  return out;
}

}  // namespace

// Where a command's output lands: the console, or a file.
class CommandInterpreter::Sink {
 public:
  // Exactly one of the two members is set, and line() and close() choose by file_. The console is
  // borrowed and must outlive the sink, while a file is owned by it.
  explicit Sink(Console& console) : console_(&console) {}
  explicit Sink(std::unique_ptr<OutputFile> file)
      : file_(std::make_unique<TextWriter>(std::move(file))) {}

  void line(std::string_view text) {
    if (file_) {
      file_->write_line(text);
      return;
    }
    std::string out(text);
    out += '\n';
    console_->write(out);
  }

  // Does nothing for the console. A file has to be closed here once its last line is written.
  void close() {
    if (file_) file_->close();
  }

 private:
  Console* console_ = nullptr;
  std::unique_ptr<TextWriter> file_;
};

// Runs a command with a Sink for its output. The redirection files are opened before the command
// starts, so one that cannot be made keeps the command from running at all, and a command that
// fails later still leaves its file behind. Error messages bypass the sink and go through
// report().
template <typename Command>
void CommandInterpreter::redirected(const Redirect& out, Command&& command) {
  if (out.files.empty()) {
    Sink console(console_);
    command(console);
    return;
  }
  std::unique_ptr<OutputFile> last;
  // With several files, the output goes to the last one. The earlier ones are opened and closed
  // again without a line, and the append flag counts for the last alone. With files a and b, a is
  // made first, and if b then fails, a stays.
  for (std::size_t i = 0; i < out.files.size(); ++i) {
    const bool is_last = i + 1 == out.files.size();
    FsStatus status = FsStatus::ok;
    auto file = fs_.try_open_write(out.files[i], is_last && out.append, &status);
    if (!file) {
      report(console_, unwritable_message(status));
      return;
    }
    if (is_last) {
      last = std::move(file);
    } else {
      file->close();
    }
  }
  Sink sink(std::move(last));
  command(sink);
  sink.close();
}

void CommandInterpreter::chcp(const Redirect& out) {
  redirected(out, [](Sink& sink) { sink.line("Active code page: 65001"); });
}

// Takes no path: it prints the working directory and leaves it as it is.
void CommandInterpreter::cd(const Redirect& out) {
  redirected(out, [&](Sink& sink) { sink.line(fs_.working_directory()); });
}

void CommandInterpreter::dir(std::string_view pattern, const Redirect& out) {
  redirected(out, [&](Sink& sink) {
    const Matches m = find_matches(fs_, pattern, false);
    // The redirection file is already open at this point, so after a missing folder it exists
    // without a line in it.
    if (m.status != FsStatus::ok) {
      report(console_, kPathNotFound);
      return;
    }
    std::vector<DirEntry> shown;
    // Both dot entries carry the time of the listed folder itself, the second being the first
    // under another name. They count in the summary too: a folder with one subfolder shows 3
    // folders.
    if (lists_dot_entries(m.name_pattern)) {
      DirEntry self;
      self.is_dir = true;
      if (const auto folder = fs_.stat(m.folder)) self.mtime = folder->mtime;
      self.name = ".";
      shown.push_back(self);
      self.name = "..";
      shown.push_back(self);
    }
    shown.insert(shown.end(), m.entries.begin(), m.entries.end());

    sink.line("");
    sink.line(" Directory of " + fs_.host_path(m.folder));
    sink.line("");
    std::uint64_t files = 0, folders = 0, bytes = 0;
    for (const auto& entry : shown) {
      sink.line(listing_line(entry));
      if (entry.is_dir) {
        ++folders;
      } else {
        ++files;
        bytes += entry.size;
      }
    }
    // A pattern without a match still gets its heading and a summary of zeros in the output, and
    // the message goes to standard error.
    if (shown.empty()) report(console_, kNoMatch);
    sink.line(files_summary_line(files, bytes));
    sink.line(folders_summary_line(folders));
  });
}

// Writes bare names without their folder, so a reader of the listing must know which folder was
// listed. dir_bare_recursive writes host paths instead.
void CommandInterpreter::dir_bare(std::string_view pattern, const Redirect& out) {
  redirected(out, [&](Sink& sink) {
    const Matches m = find_matches(fs_, pattern, false);
    if (m.status != FsStatus::ok) {
      report(console_, kPathNotFound);
    } else if (m.entries.empty()) {
      report(console_, kNoMatch);
    }
    for (const auto& entry : m.entries) sink.line(entry.name);
  });
}

void CommandInterpreter::dir_bare_recursive(std::string_view pattern, const Redirect& out) {
  redirected(out, [&](Sink& sink) {
    const PatternParts parts = resolve_pattern(fs_, pattern);
    bool any = false;
    // Depth first: a folder's own files, then each subfolder in listing order.
    auto walk = [&](auto& self, const std::string& folder, int depth) -> void {
      // The lambda receives itself as self, because it cannot refer to its own variable while that
      // is being deduced.
      std::vector<DirEntry> entries;
      // A folder that cannot be listed is passed over and the walk goes on with its siblings. When
      // it is the starting folder, nothing is found and the command ends with kNoMatch.
      if (fs_.list(folder, &entries) != FsStatus::ok) return;
      sort_listing(&entries);
      // Two passes over the same sorted entries put a folder's files before those of its
      // subfolders: with z.txt and a folder a holding b.txt, z.txt comes first and a/b.txt second.
      for (const auto& entry : entries) {
        if (entry.is_dir || !wildcard_match(parts.name, entry.name)) continue;
        sink.line(fs_.host_path(join_path(folder, entry.name)));
        any = true;
      }
      // The starting folder has depth 0, so the files of a folder at depth 32 are still listed but
      // its subfolders are not entered.
      if (depth >= kMaxFolderDepth) return;
      for (const auto& entry : entries) {
        if (entry.is_dir) self(self, join_path(folder, entry.name), depth + 1);
      }
    };
    walk(walk, parts.folder, 0);
    if (!any) report(console_, kNoMatch);
  });
}

void CommandInterpreter::md(std::string_view path, const Redirect& out) {
  redirected(out, [&](Sink&) {
    // The whole path is tried first, and the folders on the way are made only when this reports a
    // missing one.
    FsStatus status = fs_.make_dir(path);
    if (status == FsStatus::path_not_found) {
      // Folders on the way are made too.
      for (std::size_t cut = path.find_first_of("\\/"); cut != std::string_view::npos;
           cut = path.find_first_of("\\/", cut + 1)) {
        // For "a\b\c" this makes "a" and then "a\b". Results are ignored because a folder on the
        // way may well exist already; the call after the loop decides the outcome. A separator at
        // the very start is skipped, as it would give an empty name.
        if (cut > 0) fs_.make_dir(path.substr(0, cut));
      }
      status = fs_.make_dir(path);
    }
    if (status == FsStatus::already_exists) {
      report(console_, "A subdirectory or file " + std::string(path) + " already exists.");
    } else if (status != FsStatus::ok) {
      report(console_, status_message(status));
    }
  });
}

// Removes a single folder and does not descend into it: one that still has entries is reported as
// not empty, so callers delete the contents first.
void CommandInterpreter::rd(std::string_view path, const Redirect& out) {
  redirected(out, [&](Sink&) {
    const FsStatus status = fs_.remove_dir(path);
    if (status == FsStatus::file_not_found) {
      report(console_, kFileNotFound);
    } else if (status == FsStatus::not_allowed) {
      // not_allowed can mean that the path names a file or that the system refused, so a second
      // look at the path picks the message.
      const auto named = fs_.stat(path);
      report(console_,
             named && !named->is_dir ? "The directory name is invalid." : kAccessDenied);
    } else if (status != FsStatus::ok) {
      report(console_, status_message(status));
    }
  });
}

void CommandInterpreter::del(std::string_view pattern, const Redirect& out) {
  redirected(out, [&](Sink&) {
    const PatternParts parts = split_pattern(pattern);
    // A name that turns out to be a folder, or that does not exist, goes on to the pattern search
    // below, as wildcards do.
    const auto named = has_wildcards(parts.name) ? std::nullopt : fs_.stat(pattern);
    if (named && !named->is_dir) {
      // A plain name deletes the file it resolves to, never a case twin.
      const FsStatus status = fs_.remove_file(pattern);
      if (status != FsStatus::ok) report(console_, status_message(status));
      return;
    }
    const Matches m = find_matches(fs_, pattern, true);
    if (m.status != FsStatus::ok) {
      report(console_, kPathNotFound);
    } else if (m.entries.empty()) {
      report(console_, "Could Not Find " + message_path(fs_, pattern));
    }
    for (const auto& entry : m.entries) {
      const FsStatus status = fs_.remove_file(join_path(m.folder, entry.name));
      // One failure does not stop the loop. The path goes before the reason, since the reason
      // alone would not tell which of the matches stayed.
      if (status != FsStatus::ok) {
        report(console_, message_path(fs_, join_path(m.folder, entry.name)));
        report(console_, status_message(status));
      }
    }
  });
}

// The count line is written even when copy_files gives up early, and then shows 0. The number is
// padded to nine places, so one copy gives eight blanks before the 1.
void CommandInterpreter::copy(std::string_view source, std::string_view target,
                              const Redirect& out) {
  redirected(out, [&](Sink& sink) {
    int copied = 0;
    copy_files(source, target, &copied);
    sink.line(right_aligned(std::to_string(copied), 9) + " file(s) copied.");
  });
}

// Works in three steps: collect the sources, decide whether the target is a folder or a file, then
// copy. Failures are reported here and not returned; the caller learns only the count through
// copied, which it must set to 0 beforehand.
void CommandInterpreter::copy_files(std::string_view source, std::string_view target,
                                    int* copied) {
  // The source files: full paths and their names on disk.
  std::vector<std::pair<std::string, std::string>> sources;
  const PatternParts parts = split_pattern(source);
  const auto named = has_wildcards(parts.name) ? std::nullopt : fs_.stat(source);
  if (named && !named->is_dir) {
    // The second part is the name on disk, not the one typed, so a copy into a folder keeps the
    // letter case of the original.
    sources.emplace_back(std::string(source), named->name);
  } else {
    const Matches m = find_matches(fs_, source, true);
    if (m.status != FsStatus::ok) {
      report(console_, kPathNotFound);
      return;
    }
    for (const auto& entry : m.entries) {
      sources.emplace_back(join_path(m.folder, entry.name), entry.name);
    }
  }
  if (sources.empty()) {
    report(console_, kFileNotFound);
    return;
  }

  // The target: a folder (empty, or a trailing separator), or one file. A
  // file name that a folder has taken stays a file name, so the copy
  // cannot slip into the folder: writing it fails.
  std::optional<std::string> target_folder;
  if (target.empty()) {
    target_folder = "";
  } else if (target.back() == '\\' || target.back() == '/') {
    // "htm_out\" becomes "htm_out", which must already be a folder: copy does not make one.
    target_folder = std::string(target.substr(0, target.size() - 1));
    const auto folder = fs_.stat(*target_folder);
    if (!target_folder->empty() && !(folder && folder->is_dir)) {
      report(console_, kPathNotFound);
      return;
    }
  }

  auto copy_one = [&](const std::string& from, const std::string& to) {
    // Host paths are compared because the same file can be spelled in several ways, for example
    // with either separator.
    if (fs_.host_path(from) == fs_.host_path(to)) {
      report(console_, "The file cannot be copied onto itself.");
      return;
    }
    const FsStatus status = fs_.copy_file(from, to);
    if (status == FsStatus::ok) {
      ++*copied;
    } else {
      // Named, as del names a file it cannot delete: among many sources the
      // message alone would not say which one failed.
      report(console_, message_path(fs_, from));
      report(console_, status_message(status));
    }
  };

  if (target_folder) {
    for (const auto& [path, name] : sources) copy_one(path, join_path(*target_folder, name));
    return;
  }
  // A single source is copied by the file system in one call; the loop further down is for joining
  // several.
  if (sources.size() == 1) {
    copy_one(sources.front().first, std::string(target));
    return;
  }
  // Several files onto one file: their bytes one after another.
  const std::string to(target);
  FsStatus status = FsStatus::ok;
  auto file = fs_.try_open_write(to, false, &status);
  if (!file) {
    report(console_, status_message(status));
    return;
  }
  std::string buffer(1u << 16, '\0');
  const std::string target_host = fs_.host_path(to);
  for (const auto& [path, name] : sources) {
    // A target that is also among the sources is passed over, since reading it here would mean
    // reading the file that this loop is writing.
    if (fs_.host_path(path) == target_host) continue;
    auto in = fs_.open_read(path);
    if (!in) continue;
    while (const std::size_t got = in->read(buffer.data(), buffer.size())) {
      file->write(std::string_view(buffer.data(), got));
    }
  }
  // Joined sources count as one copy, because one file was made.
  file->close();
  *copied = 1;
}

void CommandInterpreter::rename(std::string_view path, std::string_view new_name,
                                const Redirect& out) {
  redirected(out, [&](Sink&) {
    // The new name must be a plain name in the same folder: with a separator in it, a rename could
    // turn into a move.
    if (new_name.empty() || new_name.find_first_of("\\/") != std::string_view::npos) {
      report(console_, "The syntax of the command is incorrect.");
    } else if (const FsStatus status = fs_.rename(path, new_name); status != FsStatus::ok) {
      report(console_, status_message(status));
    }
  });
}

// Sorts the lines of input into output, or into the redirected output when output is empty.
// Reading the input first protects it only against output: a redirection file in out is opened
// before the first line is read.
void CommandInterpreter::sort(std::string_view input, std::string_view output,
                              const Redirect& out) {
  redirected(out, [&](Sink& sink) {
    TextReader reader(fs_, input);
    if (!reader.is_open()) {
      report(console_, kFileNotFound);
      return;
    }
    // Equal lines in listing order are the same bytes: no order to keep.
    SpillFiles temporaries(fs_);
    // Holds a reference to the temporaries, so these are declared first and destroyed last.
    ExternalSorter<std::string, ListingLess, Ties::none> lines(temporaries, kSortMemory);
    // The whole input is read before the output is made, so input and
    // output may be the same file.
    while (!reader.at_end()) lines.add(reader.read_line());
    // Closed before the output is opened, as both may name the same file.
    reader.close();
    lines.finish();

    std::optional<Sink> file;
    if (!output.empty()) {
      FsStatus status = FsStatus::ok;
      auto target = fs_.try_open_write(output, false, &status);
      if (!target) {
        report(console_, unwritable_message(status));
        return;
      }
      file.emplace(std::move(target));
    }
    // With an output file given, the sink receives nothing.
    Sink& destination = file ? *file : sink;
    std::string line;
    while (lines.next(line)) destination.line(line);
    // redirected() closes only the sink it made itself, so the file opened here needs its own
    // close.
    if (file) file->close();
  });
}

// Writes a blank line and a heading before the matches, even when no line matches, so a reader of
// the result must expect these two lines. For dir_01.txt the heading ends in DIR_01.TXT. A file
// that cannot be opened leaves the output empty.
void CommandInterpreter::find_ignore_case(std::string_view text, std::string_view file,
                                          const Redirect& out) {
  redirected(out, [&](Sink& sink) {
    TextReader reader(fs_, file);
    if (!reader.is_open()) {
      report(console_, "File not found - " + upper(file));
      return;
    }
    sink.line("");
    sink.line("---------- " + upper(file));
    while (!reader.at_end()) {
      const std::string line = reader.read_line();
      if (contains_text(line, text, true)) sink.line(line);
    }
  });
}

// Unlike find_ignore_case, it writes the matching lines alone, without a heading, and leaves the
// choice about letter case to the caller. An empty text selects nothing.
void CommandInterpreter::findstr(std::string_view text, std::string_view file, bool ignore_case,
                                 const Redirect& out) {
  redirected(out, [&](Sink& sink) {
    TextReader reader(fs_, file);
    if (!reader.is_open()) {
      report(console_, "File not found - " + std::string(file));
      return;
    }
    while (!reader.at_end()) {
      const std::string line = reader.read_line();
      if (contains_text(line, text, ignore_case)) sink.line(line);
    }
  });
}

// Deletes match by match like del, but a pattern that matches nothing passes without a message. A
// failure is reported by its reason alone and the loop goes on.
void CommandInterpreter::for_each_del(std::string_view pattern, const Redirect& out) {
  redirected(out, [&](Sink&) {
    const Matches m = find_matches(fs_, pattern, true);
    for (const auto& entry : m.entries) {
      const FsStatus status = fs_.remove_file(join_path(m.folder, entry.name));
      if (status != FsStatus::ok) report(console_, status_message(status));
    }
  });
}

}  // namespace docbase
