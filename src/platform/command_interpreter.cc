// The command interpreter's commands, built on FileSystem and Console only.
//
// Outputs follow the interpreter's own forms: file lines end in CR LF,
// console lines in "\n"; failures go to standard error in the interpreter's
// words and never into a redirection file.
#include "platform/command_interpreter.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace docbase {

namespace {

constexpr std::string_view kPathNotFound = "The system cannot find the path specified.";
constexpr std::string_view kFileNotFound = "The system cannot find the file specified.";
constexpr std::string_view kNoMatch = "File Not Found";
constexpr std::string_view kDuplicate =
    "A duplicate file name exists, or the file cannot be found.";
constexpr std::string_view kNotEmpty = "The directory is not empty.";
constexpr std::string_view kAccessDenied = "Access is denied.";

// The sort holds at most this many lines; longer inputs go through chunk
// files that are merged at most this many at a time.
constexpr std::size_t kSortChunkLines = 2000;
// One pass covers 50 * 2000 = 100,000 lines. One line more makes a 51st chunk, and sort() then
// first merges groups of 50 and 1 into two files, which the final merge reads.
constexpr std::size_t kSortMergeWidth = 50;

// Folder recursion of dir /b /s stops here, so that a linked folder that
// leads back into itself cannot recurse without end.
constexpr int kMaxFolderDepth = 32;

// Only A to Z change; bytes from 128 up pass through as they are. The unsigned result matters to
// listing_less, where a signed char would put those bytes before the ASCII ones.
unsigned char fold_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// An empty text matches no line. The size test also keeps the subtraction for the last start
// position from wrapping below zero.
bool contains_text(std::string_view line, std::string_view text, bool ignore_case) {
  if (text.empty() || text.size() > line.size()) return false;
  if (!ignore_case) return line.find(text) != std::string_view::npos;
  const std::size_t last = line.size() - text.size();
  for (std::size_t i = 0; i <= last; ++i) {
    std::size_t k = 0;
    while (k < text.size() && fold_byte(line[i + k]) == fold_byte(text[k])) ++k;
    if (k == text.size()) return true;
  }
  return false;
}

// Plain wildcard matching: '*' any run, '?' one byte, ASCII case ignored.
bool glob_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  // Remembers only the latest '*' and where its run currently ends. On a mismatch that run grows
  // by one byte and matching restarts behind the star: for "*ab" and "aab", 'b' fails against the
  // second 'a', resume becomes 1, and "ab" then matches from there.
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // Tested before the literal comparison, so that a '*' in the pattern stays a wildcard even
    // where the name holds the same byte.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || fold_byte(pattern[p]) == fold_byte(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so whatever pattern is left after trailing stars would need more
  // bytes, and the match fails.
  return p == pattern.size();
}

bool has_wildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::string join_path(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return std::string(folder) + "\\" + std::string(name);
}

// A pattern split at its last separator into folder and name pattern.
struct PatternParts {
  std::string folder;
  std::string name;
};

PatternParts split_pattern(std::string_view pattern) {
  const std::size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos) return {"", std::string(pattern)};
  return {std::string(pattern.substr(0, cut)), std::string(pattern.substr(cut + 1))};
}

// Where a command's output lands: the console, or the last redirection
// file through a buffer.
class Sink {
 public:
  explicit Sink(Console& console) : console_(&console) {}
  // A set file_ selects file output. After close() it is gone and a file sink has no console to
  // fall back on, so no line may follow.
  explicit Sink(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
  Sink(Sink&&) = default;
  Sink& operator=(Sink&&) = default;

  void line(std::string_view text) {
    if (!file_) {
      std::string out(text);
      out += '\n';
      console_->write(out);
      return;
    }
    buffer_ += text;
    buffer_ += "\r\n";
    // Tested after the line is added, so the buffer may pass 65,536 bytes by part of a line, but a
    // line is never split between two writes.
    if (buffer_.size() >= (1u << 16)) flush();
  }

  // There is no flush on destruction: a file sink dropped without this call loses its buffered
  // lines. A second call does nothing, and neither does a call on a console sink.
  void close() {
    if (!file_) return;
    flush();
    file_->close();
    file_.reset();
  }

 private:
  void flush() {
    if (buffer_.empty()) return;
    file_->write(buffer_);
    buffer_.clear();
  }

  Console* console_ = nullptr;
  std::unique_ptr<OutputFile> file_;
  std::string buffer_;
};

void report(Console& console, std::string_view message) {
  std::string out(message);
  out += '\n';
  console.write_error(out);
}

// The switch has no default, and ok shares the I/O error text with io_error, so callers test for
// ok before they ask for a message.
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

// Creates (or empties, or opens for appending) every redirection file before
// the command runs; output goes to the last. nullopt, with the message
// written, when a file cannot be created: the command then does not run.
std::optional<Sink> open_redirect(FileSystem& fs, Console& console, const Redirect& redirect) {
  if (redirect.files.empty()) return Sink(console);
  std::unique_ptr<OutputFile> last;
  for (std::size_t i = 0; i < redirect.files.size(); ++i) {
    const bool is_last = i + 1 == redirect.files.size();
    FsStatus status = FsStatus::ok;
    // The append flag reaches the last file only; the earlier ones are opened with append false
    // and closed at once, which leaves them empty. A failure at a later file does not undo those
    // before it.
    auto file = fs.try_open_write(redirect.files[i], is_last && redirect.append, &status);
    if (!file) {
      report(console, status == FsStatus::not_allowed ? kAccessDenied : kPathNotFound);
      return std::nullopt;
    }
    if (is_last) {
      last = std::move(file);
    } else {
      file->close();
    }
  }
  return Sink(std::move(last));
}

// Reads lines by the line-file rules: LF, CR LF or a lone CR ends a line;
// a last line without a line end is still a line.
class LineSource {
 public:
  explicit LineSource(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

  // The line is cleared and then appended to, so a caller may pass a moved-from string. False
  // means that no byte was left where a line would start, so a line end at the end of the file
  // adds no empty line.
  bool next(std::string* line) {
    line->clear();
    if (pos_ == buffer_.size() && !fill()) return false;
    while (true) {
      const std::size_t start = pos_;
      while (pos_ < buffer_.size() && buffer_[pos_] != '\n' && buffer_[pos_] != '\r') ++pos_;
      line->append(buffer_, start, pos_ - start);
      if (pos_ < buffer_.size()) {
        const char end = buffer_[pos_++];
        // A CR may be the last byte of the buffer with its LF in the next block. The refill looks
        // there, so that the pair still counts as one line end; if there is nothing more to read,
        // the CR alone ends the line.
        if (end == '\r' && (pos_ < buffer_.size() || fill()) && buffer_[pos_] == '\n') ++pos_;
        return true;
      }
      // With no further block, the bytes gathered so far are the unterminated last line. The next
      // call finds the buffer used up and returns false.
      if (!fill()) return true;
    }
  }

 private:
  // Replaces the whole buffer, so it may be called only when pos_ has reached the end. An empty
  // read releases the file, and later calls then return false without reading again; a null file
  // from the start behaves like an empty one.
  bool fill() {
    if (!file_) return false;
    buffer_.resize(1u << 16);
    const std::size_t got = file_->read(buffer_.data(), buffer_.size());
    buffer_.resize(got);
    pos_ = 0;
    if (got == 0) file_.reset();
    return got > 0;
  }

  std::unique_ptr<InputFile> file_;
  std::string buffer_;
  std::size_t pos_ = 0;
};

// The entries a pattern names, in listing order. A pattern without
// wildcards that names a folder stands for everything in it.
struct Matches {
  FsStatus status = FsStatus::ok;
  std::string folder;
  std::string name_pattern;
  std::vector<DirEntry> entries;
};

// On a failed listing the status is set and entries stays empty, so callers may loop over the
// entries either way. Folder and name pattern are handed back too, because the caller must join
// each entry name to the folder actually listed, not to its own pattern.
Matches find_matches(FileSystem& fs, std::string_view pattern, bool files_only) {
  Matches m;
  PatternParts parts = split_pattern(pattern);
  // A trailing separator leaves no name, so "docs\\" becomes folder "docs" with pattern "*". A
  // plain "docs" reaches the same result through stat, but only if it is a folder; otherwise it
  // stays a name to look for.
  if (parts.name.empty()) {
    parts.name = "*";
  } else if (!has_wildcards(parts.name)) {
    const auto named = fs.stat(pattern);
    if (named && named->is_dir) parts = {std::string(pattern), "*"};
  }
  m.folder = parts.folder;
  m.name_pattern = parts.name;
  std::vector<DirEntry> all;
  m.status = fs.list(m.folder, &all);
  if (m.status != FsStatus::ok) return m;
  for (auto& entry : all) {
    if (files_only && entry.is_dir) continue;
    if (wildcard_match(m.name_pattern, entry.name)) m.entries.push_back(std::move(entry));
  }
  std::sort(m.entries.begin(), m.entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return listing_less(a.name, b.name); });
  return m;
}

// A path the way the interpreter names it in messages: the host path.
std::string message_path(FileSystem& fs, std::string_view path) {
  std::string out;
  if (path.empty() || (path.front() != '/' && path.front() != '\\')) {
    out = fs.working_directory();
    if (out.empty() || out.back() != '/') out += '/';
  }
  for (char c : path) out += c == '\\' ? '/' : c;
  return out;
}

std::string group_thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits still to come are a multiple of three: for 1234567 that is
    // before index 1 (six left) and index 4 (three left), giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

// "MM/DD/YYYY  HH:MM AM", local time.
std::string listing_time(std::int64_t mtime) {
  const auto t = static_cast<time_t>(mtime);
  struct tm parts {};
  // A time that cannot be converted falls back to zeroed fields, which print as 01/00/1900  12:00
  // AM.
  if (localtime_r(&t, &parts) == nullptr) parts = tm{};
  // Hours 0 and 12 both show as 12, and 13 shows as 1; AM or PM is taken from the 24-hour value.
  const int hour12 = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d  %02d:%02d %s", (parts.tm_mon + 1) % 100,
                parts.tm_mday % 100, (parts.tm_year + 1900) % 10000, hour12, parts.tm_min % 100,
                parts.tm_hour < 12 ? "AM" : "PM");
  return text;
}

std::string listing_line(const DirEntry& entry) {
  std::string line = listing_time(entry.mtime);
  if (entry.is_dir) {
    // Nineteen characters, the same as the 18-wide size and its space in the other branch, so that
    // names start in one column. A change to either width needs the other.
    line += "    <DIR>          ";
  } else {
    line += right_aligned(group_thousands(entry.size), 18);
    line += ' ';
  }
  line += entry.name;
  return line;
}

// The folder's own "." and ".." appear for the patterns that match every
// extension-less name ("*", "*.*", "*.").
bool lists_dot_entries(std::string_view name_pattern) {
  // The pattern must hold a star and nothing but stars and dots, so "*.txt" gets no dot entries
  // and neither does a lone ".".
  return name_pattern.find('*') != std::string_view::npos &&
         name_pattern.find_first_not_of("*.") == std::string_view::npos;
}

void remove_quietly(FileSystem& fs, const std::vector<std::string>& names) {
  for (const auto& name : names) fs.remove_file(name);
}

// The chunk files of one sort: hidden from listings by the ':' in their
// names, and removed whatever way the sort ends.
class SortTemporaries {
 public:
  explicit SortTemporaries(FileSystem& fs) : fs_(fs) {}
  // Runs on early returns and when a WriteFailure unwinds the sort. The statuses are ignored, so a
  // listed name whose file was never made does no harm.
  ~SortTemporaries() { remove_quietly(fs_, live_); }
  SortTemporaries(const SortTemporaries&) = delete;
  SortTemporaries& operator=(const SortTemporaries&) = delete;

  std::string create_name() {
    // The name is recorded before its file exists, so a write that fails halfway still leaves it
    // to be cleaned up. The counter only rises, so a merge pass cannot write over a chunk it is
    // still reading.
    live_.push_back("sort-chunk-" + std::to_string(++counter_) + std::string(kTemporarySuffix));
    return live_.back();
  }
  void remove(const std::vector<std::string>& names) {
    remove_quietly(fs_, names);
    std::erase_if(live_, [&](const std::string& n) {
      return std::find(names.begin(), names.end(), n) != names.end();
    });
  }

 private:
  FileSystem& fs_;
  std::vector<std::string> live_;
  int counter_ = 0;
};

// Empties the lines after writing, so the caller can fill the same vector with the next chunk.
void write_sorted_chunk(FileSystem& fs, std::vector<std::string>* lines, const std::string& name) {
  std::sort(lines->begin(), lines->end(),
            [](const std::string& a, const std::string& b) { return listing_less(a, b); });
  Sink chunk(fs.open_write(name, false));
  for (const auto& line : *lines) chunk.line(line);
  chunk.close();
  lines->clear();
}

// Merges sorted chunk files into the sink, holding one line per file.
void merge_chunks(FileSystem& fs, const std::vector<std::string>& names, Sink* sink) {
  struct Head {
    std::string line;
    std::unique_ptr<LineSource> source;
  };
  std::vector<Head> heads;
  heads.reserve(names.size());
  for (const auto& name : names) {
    Head head{{}, std::make_unique<LineSource>(fs.open_read(name))};
    // A source without any line is dropped here, so every head in the queue holds a real line.
    if (head.source->next(&head.line)) heads.push_back(std::move(head));
  }
  // The arguments are swapped because a priority queue keeps its largest element on top; reversed,
  // the top is the head with the smallest line.
  auto later = [&](std::size_t a, std::size_t b) { return listing_less(heads[b].line, heads[a].line); };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> queue(later);
  for (std::size_t i = 0; i < heads.size(); ++i) queue.push(i);
  while (!queue.empty()) {
    const std::size_t i = queue.top();
    // The queue holds indexes and compares through heads, so the index must leave it before its
    // line is replaced; changing a line still in the queue would break the heap order. The index
    // returns only if its source has another line.
    queue.pop();
    sink->line(heads[i].line);
    if (heads[i].source->next(&heads[i].line)) queue.push(i);
  }
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // "X.*" also takes the names X takes without any extension, so "*.*"
  // matches every name.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    // The pattern is tried as written first, then without ".*" against names that have no dot. So
    // "report.*" takes "report.txt" at once and "report" by the second test.
    if (glob_match(pattern, name)) return true;
    return name.find('.') == std::string_view::npos &&
           glob_match(pattern.substr(0, pattern.size() - 2), name);
  }
  // A trailing dot asks for names without an extension: "*." is every
  // name without a dot.
  if (!pattern.empty() && pattern.back() == '.') {
    return name.find('.') == std::string_view::npos &&
           glob_match(pattern.substr(0, pattern.size() - 1), name);
  }
  return glob_match(pattern, name);
}

// Case-folded bytes decide first, then length, then the raw bytes, so "a" comes before "B", and
// "A" before "a". Only identical strings compare as equal, which is why the unstable std::sort
// gives one fixed order and why ties between chunks in merge_chunks do not matter.
bool listing_less(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = fold_byte(a[i]), y = fold_byte(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return false;
}

void CommandInterpreter::chcp(const Redirect& out) {
  // The commands below start the same way: redirection files are opened before any other work, and
  // a failure there ends the command. Every return after that closes the sink, without which a
  // redirection file would miss its buffered lines.
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  sink->line("Active code page: 65001");
  sink->close();
}

void CommandInterpreter::cd(const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  sink->line(fs_.working_directory());
  sink->close();
}

void CommandInterpreter::dir(std::string_view pattern, const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  const Matches m = find_matches(fs_, pattern, false);
  if (m.status != FsStatus::ok) {
    report(console_, kPathNotFound);
    sink->close();
    return;
  }
  std::vector<DirEntry> shown;
  // Both dot entries go through the same loop as real ones, so they count as folders in the total.
  // With "*", even an empty folder lists two folders and reports no missing file.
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

  sink->line("");
  sink->line(" Directory of " + fs_.host_path(m.folder));
  sink->line("");
  std::uint64_t files = 0, folders = 0, bytes = 0;
  for (const auto& entry : shown) {
    sink->line(listing_line(entry));
    if (entry.is_dir) {
      ++folders;
    } else {
      ++files;
      bytes += entry.size;
    }
  }
  // The message goes to standard error while the zero totals still go to the sink.
  if (shown.empty()) report(console_, kNoMatch);
  sink->line(right_aligned(std::to_string(files), 16) + " File(s) " +
             right_aligned(group_thousands(bytes), 14) + " bytes");
  sink->line(right_aligned(std::to_string(folders), 16) + " Dir(s)");
  sink->close();
}

void CommandInterpreter::dir_bare(std::string_view pattern, const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  const Matches m = find_matches(fs_, pattern, false);
  if (m.status != FsStatus::ok) {
    report(console_, kPathNotFound);
  } else if (m.entries.empty()) {
    report(console_, kNoMatch);
  }
  // Folders are listed along with files, but no dot entries. After either message above the
  // entries are empty and nothing is written.
  for (const auto& entry : m.entries) sink->line(entry.name);
  sink->close();
}

void CommandInterpreter::dir_bare_recursive(std::string_view pattern, const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  PatternParts parts = split_pattern(pattern);
  if (parts.name.empty()) {
    parts.name = "*";
  } else if (!has_wildcards(parts.name)) {
    const auto named = fs_.stat(pattern);
    if (named && named->is_dir) parts = {std::string(pattern), "*"};
  }
  bool any = false;
  // Depth first: a folder's own files, then each subfolder in listing order.
  auto walk = [&](auto& self, const std::string& folder, int depth) -> void {
    std::vector<DirEntry> entries;
    // A folder that cannot be listed is passed over without a message. If that is the starting
    // folder, nothing is found and the command ends with the no-match message.
    if (fs_.list(folder, &entries) != FsStatus::ok) return;
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return listing_less(a.name, b.name); });
    for (const auto& entry : entries) {
      if (entry.is_dir || !wildcard_match(parts.name, entry.name)) continue;
      sink->line(fs_.host_path(join_path(folder, entry.name)));
      any = true;
    }
    // The folder at depth 32 still lists its own files; only its subfolders are left out.
    if (depth >= kMaxFolderDepth) return;
    for (const auto& entry : entries) {
      // Subfolders are entered whatever their names, since the pattern picks files only: "*.txt"
      // also finds files below a folder called "old".
      if (entry.is_dir) self(self, join_path(folder, entry.name), depth + 1);
    }
  };
  // A lambda cannot call itself by name, so it is handed to itself as the first argument.
  walk(walk, parts.folder, 0);
  if (!any) report(console_, kNoMatch);
  sink->close();
}

void CommandInterpreter::md(std::string_view path, const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  FsStatus status = fs_.make_dir(path);
  if (status == FsStatus::path_not_found) {
    // Folders on the way are made too.
    for (std::size_t cut = path.find_first_of("\\/"); cut != std::string_view::npos;
         cut = path.find_first_of("\\/", cut + 1)) {
      // For "a\\b\\c" this makes "a" and then "a\\b". The results are ignored because some of
      // these folders may already exist; the last make_dir below shows whether the way is
      // complete. A separator at position 0 has no folder before it.
      if (cut > 0) fs_.make_dir(path.substr(0, cut));
    }
    status = fs_.make_dir(path);
  }
  if (status == FsStatus::already_exists) {
    report(console_, "A subdirectory or file " + std::string(path) + " already exists.");
  } else if (status != FsStatus::ok) {
    report(console_, status_message(status));
  }
  sink->close();
}

void CommandInterpreter::rd(std::string_view path, const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  const FsStatus status = fs_.remove_dir(path);
  if (status == FsStatus::file_not_found) {
    report(console_, kFileNotFound);
  } else if (status == FsStatus::not_allowed) {
    const auto named = fs_.stat(path);
    // The file system gives one status for a refused folder and for a file in its place, so stat
    // is asked which it was.
    report(console_, named && !named->is_dir ? "The directory name is invalid." : kAccessDenied);
  } else if (status != FsStatus::ok) {
    report(console_, status_message(status));
  }
  sink->close();
}

void CommandInterpreter::del(std::string_view pattern, const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  const PatternParts parts = split_pattern(pattern);
  // Wildcards skip the lookup. A folder falls through to find_matches, which turns it into
  // "everything in it", so naming a folder deletes its files but neither the folder nor its
  // subfolders.
  const auto named = has_wildcards(parts.name) ? std::nullopt : fs_.stat(pattern);
  if (named && !named->is_dir) {
    // A plain name deletes the file it resolves to, never a case twin.
    const FsStatus status = fs_.remove_file(pattern);
    if (status != FsStatus::ok) report(console_, status_message(status));
    sink->close();
    return;
  }
  const Matches m = find_matches(fs_, pattern, true);
  if (m.status != FsStatus::ok) {
    report(console_, kPathNotFound);
  } else if (m.entries.empty()) {
    report(console_, "Could Not Find " + message_path(fs_, pattern));
  }
  for (const auto& entry : m.entries) {
    // A file that cannot be deleted is named and reported, and the loop goes on with the others.
    const FsStatus status = fs_.remove_file(join_path(m.folder, entry.name));
    if (status != FsStatus::ok) {
      report(console_, message_path(fs_, join_path(m.folder, entry.name)));
      report(console_, status_message(status));
    }
  }
  sink->close();
}

void CommandInterpreter::copy(std::string_view source, std::string_view target,
                              const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  int copied = 0;
  auto finish = [&] {
    sink->line(right_aligned(std::to_string(copied), 9) + " file(s) copied.");
    sink->close();
  };

  // The source files: full paths and their names on disk.
  std::vector<std::pair<std::string, std::string>> sources;
  const PatternParts parts = split_pattern(source);
  const auto named = has_wildcards(parts.name) ? std::nullopt : fs_.stat(source);
  if (named && !named->is_dir) {
    // The name on disk is kept beside the path as typed, so a copy into a folder carries the
    // stored spelling rather than the one from the command.
    sources.emplace_back(std::string(source), named->name);
  } else {
    const Matches m = find_matches(fs_, source, true);
    if (m.status != FsStatus::ok) {
      report(console_, kPathNotFound);
      finish();
      return;
    }
    for (const auto& entry : m.entries) sources.emplace_back(join_path(m.folder, entry.name), entry.name);
  }
  if (sources.empty()) {
    report(console_, kFileNotFound);
    finish();
    return;
  }

  // The target: a folder (empty, or a trailing separator), or one file. A
  // file name that a folder has taken stays a file name, so the copy
  // cannot slip into the folder: writing it fails.
  std::optional<std::string> target_folder;
  if (target.empty()) {
    target_folder = "";
  } else if (target.back() == '\\' || target.back() == '/') {
    target_folder = std::string(target.substr(0, target.size() - 1));
    const auto folder = fs_.stat(*target_folder);
    if (!target_folder->empty() && !(folder && folder->is_dir)) {
      report(console_, kPathNotFound);
      finish();
      return;
    }
  }

  auto copy_one = [&](const std::string& from, const std::string& to) {
    // Resolved paths are compared because the same file can be written in several ways, for
    // example with different case. A refused file is not counted, and the other sources are still
    // copied.
    if (fs_.host_path(from) == fs_.host_path(to)) {
      report(console_, "The file cannot be copied onto itself.");
      return;
    }
    const FsStatus status = fs_.copy_file(from, to);
    if (status == FsStatus::ok) {
      ++copied;
    } else {
      // Named, as del names a file it cannot delete: among many sources the
      // message alone would not say which one failed.
      report(console_, message_path(fs_, from));
      report(console_, status_message(status));
    }
  };

  if (target_folder) {
    for (const auto& [path, name] : sources) copy_one(path, join_path(*target_folder, name));
  } else if (sources.size() == 1) {
    copy_one(sources.front().first, std::string(target));
  } else {
    // Several files onto one file: their bytes one after another.
    const std::string to(target);
    FsStatus status = FsStatus::ok;
    auto file = fs_.try_open_write(to, false, &status);
    if (!file) {
      report(console_, status_message(status));
    } else {
      std::string buffer(1u << 16, '\0');
      const std::string target_host = fs_.host_path(to);
      for (const auto& [path, name] : sources) {
        // The target is already open with append false at this point, so a source that resolves to
        // it is passed over rather than read while it is being written.
        if (fs_.host_path(path) == target_host) continue;
        auto in = fs_.open_read(path);
        if (!in) continue;
        while (const std::size_t got = in->read(buffer.data(), buffer.size())) {
          file->write(std::string_view(buffer.data(), got));
        }
      }
      file->close();
      // Counts the files written, not those read: three sources joined into one report 1 file
      // copied.
      copied = 1;
    }
  }
  finish();
}

void CommandInterpreter::rename(std::string_view path, std::string_view new_name,
                                const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  // The new name must be a bare name, because a rename stays within the folder; a separator is
  // refused before the file system is asked.
  if (new_name.empty() || new_name.find_first_of("\\/") != std::string_view::npos) {
    report(console_, "The syntax of the command is incorrect.");
  } else if (const FsStatus status = fs_.rename(path, new_name); status != FsStatus::ok) {
    report(console_, status_message(status));
  }
  sink->close();
}

void CommandInterpreter::sort(std::string_view input, std::string_view output,
                              const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  auto file = fs_.open_read(input);
  if (!file) {
    report(console_, kFileNotFound);
    sink->close();
    return;
  }

  // The whole input is read (into chunk files when it is long) before the
  // output is opened, so input and output may be the same file.
  SortTemporaries temporaries(fs_);
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
  {
    // The inner block ends the reader, and with it the open input file, before the output is
    // opened further down.
    LineSource source(std::move(file));
    std::string line;
    while (source.next(&line)) {
      lines.push_back(std::move(line));
      // Chunks are cut at exactly 2000 lines: 4500 lines give chunks of 2000, 2000 and 500, the
      // last written after the loop. At exactly 4000 lines nothing is left over, so no empty chunk
      // is made.
      if (lines.size() == kSortChunkLines) {
        chunks.push_back(temporaries.create_name());
        write_sorted_chunk(fs_, &lines, chunks.back());
      }
    }
  }
  if (!chunks.empty() && !lines.empty()) {
    chunks.push_back(temporaries.create_name());
    write_sorted_chunk(fs_, &lines, chunks.back());
  }
  while (chunks.size() > kSortMergeWidth) {
    std::vector<std::string> merged;
    for (std::size_t first = 0; first < chunks.size(); first += kSortMergeWidth) {
      const std::size_t last = std::min(chunks.size(), first + kSortMergeWidth);
      const std::vector<std::string> group(chunks.begin() + static_cast<std::ptrdiff_t>(first),
                                           chunks.begin() + static_cast<std::ptrdiff_t>(last));
      merged.push_back(temporaries.create_name());
      Sink pass(fs_.open_write(merged.back(), false));
      merge_chunks(fs_, group, &pass);
      pass.close();
      // Each group is deleted as soon as its merged file is closed, so the disk holds little more
      // than one group twice over. The names must not be used again after this.
      temporaries.remove(group);
    }
    chunks = std::move(merged);
  }

  std::optional<Sink> destination;
  if (output.empty()) {
    destination = std::move(sink);
    // An optional that was moved from still holds a value. The reset makes the test at the end
    // skip it, so that only destination is closed.
    sink.reset();
  } else {
    FsStatus status = FsStatus::ok;
    auto target = fs_.try_open_write(output, false, &status);
    if (!target) {
      report(console_, status == FsStatus::not_allowed ? kAccessDenied : kPathNotFound);
      sink->close();
      return;
    }
    destination.emplace(std::move(target));
  }
  // Without chunks the input stayed under 2000 lines and is still in memory, so it is sorted there
  // and no temporary file is made.
  if (chunks.empty()) {
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return listing_less(a, b); });
    for (const auto& line : lines) destination->line(line);
  } else {
    merge_chunks(fs_, chunks, &*destination);
  }
  destination->close();
  // Still set only when the sorted lines went to an output file; any redirection file was opened
  // as well and ends up without sorted lines.
  if (sink) sink->close();
}

void CommandInterpreter::find_ignore_case(std::string_view text, std::string_view file,
                                          const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  auto input = fs_.open_read(file);
  if (!input) {
    report(console_, "File not found - " + upper_ascii(file));
    sink->close();
    return;
  }
  sink->line("");
  sink->line("---------- " + upper_ascii(file));
  LineSource source(std::move(input));
  std::string line;
  while (source.next(&line)) {
    // An empty text selects nothing here, so only the heading is written.
    if (contains_text(line, text, true)) sink->line(line);
  }
  sink->close();
}

// Unlike find_ignore_case it writes no heading, keeps the file name's case in the message and lets
// the caller choose whether case counts. The text is matched as plain bytes, without wildcards.
void CommandInterpreter::findstr(std::string_view text, std::string_view file, bool ignore_case,
                                 const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  auto input = fs_.open_read(file);
  if (!input) {
    report(console_, "File not found - " + std::string(file));
    sink->close();
    return;
  }
  LineSource source(std::move(input));
  std::string line;
  while (source.next(&line)) {
    if (contains_text(line, text, ignore_case)) sink->line(line);
  }
  sink->close();
}

void CommandInterpreter::for_each_del(std::string_view pattern, const Redirect& out) {
  auto sink = open_redirect(fs_, console_, out);
  if (!sink) return;
  // The status is not looked at: a missing folder or a pattern without matches gives no entries
  // and so no message, where del reports both. Failed deletions are reported by their cause alone,
  // without the file's name.
  const Matches m = find_matches(fs_, pattern, true);
  for (const auto& entry : m.entries) {
    const FsStatus status = fs_.remove_file(join_path(m.folder, entry.name));
    if (status != FsStatus::ok) report(console_, status_message(status));
  }
  sink->close();
}

}  // namespace docbase
