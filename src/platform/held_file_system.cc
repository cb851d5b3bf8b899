/*
 * Lays a set of pending changes over another file system and shows callers the combined view. A
 * path is first reduced to a bare name by direct_name; look_up then decides what that name stands
 * for: a held file first, otherwise an entry below that is not marked as removed. Writers append
 * to strings shared with files_, so reads, listings and sizes see new bytes at once. commit
 * replays the removals and then the writes, and after it the calls are simply forwarded. Writers
 * should be finished before commit, because it writes out only the bytes present at that moment.
 */
#include "platform/held_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/posix_env.h"

namespace docbase {

namespace {

constexpr const char* kRefused = "Access is denied.";

// The one name of a path that stays in the working directory; nullopt for
// the working directory itself and for anything deeper or outside.
std::optional<std::string> direct_name(std::string_view path) {
  // Stays empty until a real component turns up, so "./a.txt" and "a.txt/" both give "a.txt",
  // while "." gives nullopt.
  std::optional<std::string> name;
  std::string part;
  auto take = [&]() -> bool {
    if (part.empty() || part == ".") return true;
    // A second component means the path goes deeper. For "txt_in/a.txt" the name is already
    // "txt_in" when "a.txt" arrives, so the path is rejected.
    if (part == ".." || name) return false;
    name = part;
    return true;
  };
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!take()) return std::nullopt;
      part.clear();
    } else {
      part += c;
    }
  }
  // The last component has no separator behind it and is taken here. A leading separator has to be
  // ruled out separately: the empty part before it is skipped, so "/a.txt" would otherwise pass as
  // "a.txt".
  if (!take() || path.empty() || path.front() == '\\' || path.front() == '/') return std::nullopt;
  return name;
}

bool is_working_directory(std::string_view path) {
  for (char c : path) {
    if (c != '.' && c != '\\' && c != '/') return false;
  }
  return path.empty() || (path.front() != '\\' && path.front() != '/');
}

// Reads from its own copy of the bytes, so a file that is rewritten, renamed or removed while open
// still reads as it did at opening.
class HeldReader : public InputFile {
 public:
  explicit HeldReader(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* buf, std::size_t n) override {
    // at_ never passes the size, so the subtraction cannot wrap. With 10 bytes, at_ at 8 and n of
    // 4, this takes 2; the next call takes 0, which read_all treats as the end.
    const std::size_t take = std::min(n, bytes_.size() - at_);
    std::memcpy(buf, bytes_.data() + at_, take);
    at_ += take;
    return take;
  }

 private:
  std::string bytes_;  // the size the file had when opened
  std::size_t at_ = 0;
};

// Shares the string with the HeldFile entry, so it stays valid even when that entry is erased or
// given a new string; its later writes then no longer reach the held file.
class HeldWriter : public OutputFile {
 public:
  explicit HeldWriter(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}
  void write(std::string_view bytes) override { *bytes_ += bytes; }
  void close() override {}

 private:
  std::shared_ptr<std::string> bytes_;
};

std::string read_all(InputFile& file) {
  std::string out;
  char buffer[1 << 14];
  while (const std::size_t got = file.read(buffer, sizeof buffer)) out.append(buffer, got);
  return out;
}

}  // namespace

void HeldFileSystem::commit() {
  if (!holding_) return;
  holding_ = false;
  // Removals go first because a name can be both removed and held, as when a file is deleted and
  // then written again. In the other order the new file would be deleted.
  for (const std::string& name : removed_) below_.remove_file(name);
  for (const auto& [key, file] : files_) {
    // Opened without append, since the held bytes are the whole content, including anything an
    // append first copied up from below.
    auto out = below_.open_write(file.name, false);
    out->write(*file.bytes);
    out->close();
  }
  removed_.clear();
  files_.clear();
}

HeldFileSystem::Seen HeldFileSystem::look_up(const std::string& name) {
  Seen seen;
  // The held file wins even when the name is also in removed_, which is the state after a removal
  // followed by a new write. The pointer refers into files_ and is good only until that entry is
  // erased.
  if (auto it = files_.find(fold_ascii(name)); it != files_.end()) {
    seen.held = &it->second;
    return seen;
  }
  seen.below = below_.stat(name);
  // Compares the name that stat reports, not the one asked for, because forget stores the reported
  // name.
  if (seen.below && removed_.count(seen.below->name) > 0) seen.below.reset();
  return seen;
}

std::string HeldFileSystem::content_of(const Seen& seen) {
  if (seen.held != nullptr) return *seen.held->bytes;
  if (!seen.below || seen.below->is_dir) return {};
  auto in = below_.open_read(seen.below->name);
  return in ? read_all(*in) : std::string();
}

HeldFileSystem::HeldFile& HeldFileSystem::hold(const std::string& name, std::string bytes) {
  HeldFile& file = files_[fold_ascii(name)];
  file.name = name;
  // A new string each time, not an assignment into the old one, so a writer opened earlier cannot
  // add to the new content.
  file.bytes = std::make_shared<std::string>(std::move(bytes));
  file.mtime = static_cast<std::int64_t>(std::time(nullptr));
  return file;
}

// Needs a seen with either a held file or an entry below; remove_file and rename check this first.
// Afterwards seen.held may dangle.
void HeldFileSystem::forget(const Seen& seen) {
  // Copied, because the erase below destroys the HeldFile that owns the name.
  std::string name = seen.held != nullptr ? seen.held->name : seen.below->name;
  if (seen.held != nullptr) files_.erase(fold_ascii(name));
  // A held file may stand over one below, which goes with it.
  const auto below = below_.stat(name);
  if (below && !below->is_dir) removed_.insert(below->name);
}

std::unique_ptr<InputFile> HeldFileSystem::open_read(std::string_view path) {
  const auto name = direct_name(path);
  if (!holding_ || !name) return below_.open_read(path);
  const Seen seen = look_up(*name);
  if (seen.held != nullptr) return std::make_unique<HeldReader>(*seen.held->bytes);
  // A name that is missing or removed gives nullptr, even if the file is still there below.
  return seen.below ? below_.open_read(seen.below->name) : nullptr;
}

std::unique_ptr<OutputFile> HeldFileSystem::open_write(std::string_view path, bool append) {
  FsStatus status = FsStatus::ok;
  auto file = try_open_write(path, append, &status);
  if (!file) throw WriteFailure(std::string(path), kRefused);
  return file;
}

std::unique_ptr<OutputFile> HeldFileSystem::try_open_write(std::string_view path, bool append,
                                                           FsStatus* status) {
  if (!holding_) return below_.try_open_write(path, append, status);
  const auto name = direct_name(path);
  if (!name) throw WriteFailure(std::string(path), kRefused);
  const Seen seen = look_up(*name);
  // Has to come before hold, which would otherwise put a held file over a folder of the same name.
  if (seen.held == nullptr && seen.below && seen.below->is_dir) {
    throw WriteFailure(std::string(path), std::strerror(EISDIR));
  }
  *status = FsStatus::ok;
  if (append && seen.held != nullptr) return std::make_unique<HeldWriter>(seen.held->bytes);
  // An existing file keeps its name; a new one takes the name as given.
  const std::string kept = seen.held != nullptr ? seen.held->name
                           : seen.below         ? seen.below->name
                                                : *name;
  // Starts a new held string: empty for a plain write, or the present content for the first append
  // to a file below. Appending 3 bytes to a 10-byte file there holds 13 bytes and leaves the file
  // below untouched.
  HeldFile& file = hold(kept, append ? content_of(seen) : std::string());
  return std::make_unique<HeldWriter>(file.bytes);
}

FsStatus HeldFileSystem::list(std::string_view folder, std::vector<DirEntry>* entries) {
  const FsStatus status = below_.list(folder, entries);
  if (!holding_ || !is_working_directory(folder) || status != FsStatus::ok) return status;
  // Entries that a held file covers are dropped along with the removed ones, or a rewritten file
  // would be listed twice.
  std::erase_if(*entries, [&](const DirEntry& e) {
    return removed_.count(e.name) > 0 || files_.count(fold_ascii(e.name)) > 0;
  });
  for (const auto& [key, file] : files_) {
    if (!windows_name_allowed(file.name)) continue;
    DirEntry entry;
    entry.name = file.name;
    entry.size = file.bytes->size();
    entry.mtime = file.mtime;
    entries->push_back(std::move(entry));
  }
  return status;
}

FsStatus HeldFileSystem::list_left_out(std::string_view folder,
                                       std::vector<LeftOutEntry>* entries) {
  const FsStatus status = below_.list_left_out(folder, entries);
  if (!holding_ || !is_working_directory(folder) || status != FsStatus::ok) return status;
  std::erase_if(*entries, [&](const LeftOutEntry& e) {
    return removed_.count(e.name) > 0 || files_.count(fold_ascii(e.name)) > 0;
  });
  for (const auto& [key, file] : files_) {
    // The opposite test to the one in list, so a held file shows up in exactly one of the two
    // listings.
    if (windows_name_allowed(file.name)) continue;
    entries->push_back(LeftOutEntry{file.name, false, true});
  }
  return status;
}

FolderState HeldFileSystem::folder_state(std::string_view path, bool for_writing) {
  return below_.folder_state(path, for_writing);
}

std::optional<DirEntry> HeldFileSystem::stat(std::string_view path) {
  const auto name = direct_name(path);
  if (!holding_ || !name) return below_.stat(path);
  const Seen seen = look_up(*name);
  if (seen.held == nullptr) return seen.below;
  DirEntry entry;
  entry.name = seen.held->name;
  entry.size = seen.held->bytes->size();
  entry.mtime = seen.held->mtime;
  return entry;
}

FsStatus HeldFileSystem::make_dir(std::string_view path) {
  return holding_ ? FsStatus::not_allowed : below_.make_dir(path);
}

FsStatus HeldFileSystem::remove_dir(std::string_view path) {
  return holding_ ? FsStatus::not_allowed : below_.remove_dir(path);
}

FsStatus HeldFileSystem::remove_file(std::string_view path) {
  if (!holding_) return below_.remove_file(path);
  const auto name = direct_name(path);
  if (!name) return FsStatus::not_allowed;
  const Seen seen = look_up(*name);
  // Must precede the folder check, which dereferences seen.below.
  if (seen.held == nullptr && !seen.below) return FsStatus::file_not_found;
  if (seen.held == nullptr && seen.below->is_dir) return FsStatus::not_allowed;
  forget(seen);
  return FsStatus::ok;
}

FsStatus HeldFileSystem::rename(std::string_view path, std::string_view new_name) {
  if (!holding_) return below_.rename(path, new_name);
  const auto name = direct_name(path);
  if (!name || new_name.empty() || new_name.find_first_of("/\\") != std::string_view::npos ||
      new_name == "." || new_name == "..") {
    return FsStatus::not_allowed;
  }
  const Seen seen = look_up(*name);
  if (seen.held == nullptr && !seen.below) return FsStatus::file_not_found;
  if (seen.held == nullptr && seen.below->is_dir) return FsStatus::not_allowed;
  const Seen target = look_up(std::string(new_name));
  const std::string from = seen.held != nullptr ? seen.held->name : seen.below->name;
  // A free target falls back to from, so the comparison below passes. It also passes for a change
  // of case only: renaming keep.txt to KEEP.TXT finds keep.txt itself, while a different existing
  // file gives another name and is refused.
  const std::string taken = target.held != nullptr ? target.held->name
                            : target.below          ? target.below->name
                                                    : from;
  if (taken != from) return FsStatus::already_exists;
  // The bytes are fetched before forget, which may erase the held file they come from. forget in
  // turn must precede hold: with a change of case only, both use the same key, and the new entry
  // would be erased.
  std::string bytes = content_of(seen);
  forget(seen);
  hold(std::string(new_name), std::move(bytes));
  return FsStatus::ok;
}

FsStatus HeldFileSystem::copy_file(std::string_view from, std::string_view to) {
  if (!holding_) return below_.copy_file(from, to);
  const auto name = direct_name(to);
  if (!name) throw WriteFailure(std::string(to), kRefused);
  // The source may lie in a subfolder, since it is only read. It is read before the target is
  // opened, so a missing source leaves the target as it was.
  auto in = open_read(from);
  if (!in) return FsStatus::file_not_found;
  std::string bytes = read_all(*in);
  auto out = open_write(*name, false);
  out->write(bytes);
  out->close();
  return FsStatus::ok;
}

FsStatus HeldFileSystem::link_file(std::string_view from, std::string_view to) {
  // Where no link can be made the caller copies.
  return holding_ ? FsStatus::not_allowed : below_.link_file(from, to);
}

std::string HeldFileSystem::working_directory() { return below_.working_directory(); }

std::string HeldFileSystem::host_path(std::string_view path) { return below_.host_path(path); }

}  // namespace docbase
