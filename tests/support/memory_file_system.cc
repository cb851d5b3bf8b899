/*
 * Keeps a working directory as a tree of nodes in memory, so that tests can run file operations
 * without a disk. Set-up and checking methods take exact '/'-separated names, while the file
 * system operations first pass their path through resolve, which accepts both slashes and ignores
 * ASCII case. Files hold their bytes through shared data, so several names can lead to the same
 * bytes; replacing a file gives it new data, and only appending changes existing data. New entries
 * are stamped with the member now, and readers follow the member pieces, so a test controls both.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <unordered_map>

#include "run/listing.h"
#include "platform/posix_env.h"

namespace docbase::testing {

// The bytes of a file and how many names it has.
struct MemoryFileSystem::FileData {
  std::string bytes;
  // Counts nodes, not shared pointers: an open reader or writer keeps the bytes alive without
  // counting as a name.
  int names = 0;
};

// One entry of the tree. Only files have data, only links have a target and only folders have
// children. A node is owned by its folder's map, so erasing it there destroys everything below it.
struct MemoryFileSystem::Node {
  enum class Kind { file, folder, link, special };

  Node(Kind k, std::int64_t time) : kind(k), mtime(time) {}
  // Together with the increment in file(), this keeps the name count right however a node goes:
  // erased, replaced or destroyed with its folder.
  ~Node() {
    if (data) --data->names;
  }
  // A copied node would lower the count twice after raising it once.
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static std::unique_ptr<Node> file(std::shared_ptr<FileData> bytes, std::int64_t time) {
    auto node = std::make_unique<Node>(Kind::file, time);
    ++bytes->names;
    node->data = std::move(bytes);
    return node;
  }

  // The entry a component names: the exact name when present, else the
  // smallest of the names equal ignoring ASCII case; empty when none.
  std::string match(std::string_view component) const {
    // The exact name wins, so two names differing only in case can both be reached. With A.txt and
    // a.txt present, a.txt finds itself, while A.TXT matches neither exactly and gets A.txt, the
    // first in map order.
    if (children.count(std::string(component))) return std::string(component);
    const std::string folded = fold_ascii(component);
    for (const auto& entry : children) {
      if (fold_ascii(entry.first) == folded) return entry.first;
    }
    return {};
  }

  Kind kind;
  std::int64_t mtime;
  std::shared_ptr<FileData> data;  // a file's bytes, shared by its names
  std::string target;              // a link's target
  std::map<std::string, std::unique_ptr<Node>> children;  // a folder's, by exact name
};

// The result of looking up a path. The pointers belong to the tree and dangle once the entry is
// erased or replaced, so callers that change the tree must look the entry up again. A missing last
// component is no error here: status stays ok and exists is false.
struct MemoryFileSystem::Resolved {
  FsStatus status = FsStatus::ok;
  bool through_link = false;  // a folder on the way is a link
  bool exists = false;
  Node* folder = nullptr;  // the holding folder; none for the working directory
  Node* node = nullptr;    // the entry, when it exists
  std::string name;        // as stored; as given when new; "." for the working directory
  std::string relative;    // '/'-separated below the working directory
  std::string host;
};

namespace {

using FileData = MemoryFileSystem::FileData;

// Empty components vanish, so "a//b/" gives a and b. A leading slash leaves no trace either, and
// callers that care must test for it themselves. Without windows_form a backslash is an ordinary
// character of a name.
std::vector<std::string> split(std::string_view path, bool windows_form) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || (windows_form && c == '\\')) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Reads from shared data, so the bytes outlive the removal or replacement of the file while the
// reader is open.
class PieceReader : public InputFile {
 public:
  // What can be read is the size the file had when opened.
  PieceReader(std::shared_ptr<const FileData> data, ReadPieces pieces)
      : data_(std::move(data)), size_(data_->bytes.size()), pieces_(pieces) {}
  std::size_t read(char* buf, std::size_t n) override {
    // Appending can only lengthen the bytes, so the size noted at opening stays within them. At
    // the end this yields 0.
    std::size_t take = std::min(n, size_ - at_);
    if (pieces_.max_piece > 0) {
      // Short reads of varying length, repeatable from the seed. The remainder plus one lies
      // between 1 and max_piece: with max_piece 3 the remainders 0 to 2 give 1 to 3 bytes, so 0 is
      // never returned before the end.
      pieces_.seed = pieces_.seed * 214013u + 2531011u;
      take = std::min<std::size_t>(take, (pieces_.seed >> 16) % pieces_.max_piece + 1);
    }
    std::memcpy(buf, data_->bytes.data() + at_, take);
    at_ += take;
    return take;
  }

 private:
  std::shared_ptr<const FileData> data_;
  std::size_t size_;
  ReadPieces pieces_;
  std::size_t at_ = 0;
};

// Writes go straight into the shared data, so they are visible before close and through every name
// of the file.
class Writer : public OutputFile {
 public:
  explicit Writer(std::shared_ptr<FileData> data) : data_(std::move(data)) {}
  void write(std::string_view bytes) override { data_->bytes += bytes; }
  void close() override {}

 private:
  std::shared_ptr<FileData> data_;
};

// As the system words them.
constexpr const char* kIsADirectory = "Is a directory";
constexpr const char* kAccessDenied = "Access is denied.";
constexpr const char* kNoPath = "The system cannot find the path specified.";

// Links followed in a row before a path counts as leading nowhere.
constexpr int kMostLinksFollowed = 40;

}  // namespace

// The root is only a text, used to recognise absolute paths and to build host paths; the top node
// stands for that directory and has no name of its own.
MemoryFileSystem::MemoryFileSystem(std::string root)
    : root_(std::move(root)), top_(std::make_unique<Node>(Node::Kind::folder, 0)) {}

// Defined here because destroying the tree needs the complete Node type.
MemoryFileSystem::~MemoryFileSystem() = default;

// Set-up and checks.

MemoryFileSystem::Node* MemoryFileSystem::entry_at(const std::string& relative) const {
  // An exact walk that does not follow links: a link can be the result, but nothing is found below
  // it. An empty path gives the top.
  Node* node = top_.get();
  for (const std::string& part : split(relative, false)) {
    if (node->kind != Node::Kind::folder) return nullptr;
    const auto child = node->children.find(part);
    if (child == node->children.end()) return nullptr;
    node = child->second.get();
  }
  return node;
}

const MemoryFileSystem::Node* MemoryFileSystem::followed(const std::string& relative) const {
  // A walk from the top, as the system takes a path: exact names, "." and
  // ".." as they come, each link replaced by its target. Whatever lies
  // above the working directory is outside, where memory holds nothing.
  std::deque<std::string> todo;
  for (auto& part : split(relative, false)) todo.push_back(std::move(part));
  // The folders from the top down to the current one, so that ".." can step back. The top itself
  // is never removed.
  std::vector<const Node*> folders{top_.get()};
  const Node* at = top_.get();
  int links = 0;
  while (!todo.empty()) {
    const std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (at->kind != Node::Kind::folder || folders.size() == 1) return nullptr;
      folders.pop_back();
      at = folders.back();
      continue;
    }
    if (at->kind != Node::Kind::folder) return nullptr;
    const auto child = at->children.find(part);
    if (child == at->children.end()) return nullptr;
    const Node* next = child->second.get();
    if (next->kind == Node::Kind::link) {
      // The count covers the whole walk, so links that lead to each other end here instead of
      // looping.
      if (++links > kMostLinksFollowed) return nullptr;
      std::vector<std::string> target = split(next->target, false);
      // An absolute target must start with the root's components, compared with case. With root
      // /work, the target /work/a/b restarts at the top with a and b left to walk.
      if (next->target.starts_with("/")) {
        const std::vector<std::string> root = split(root_, false);
        if (target.size() < root.size() || !std::equal(root.begin(), root.end(), target.begin())) {
          return nullptr;
        }
        target.erase(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(root.size()));
        folders.resize(1);
        at = top_.get();
      }
      // The target's parts go before what remains: for l/x with l leading to a/b, the walk
      // continues with a, b, x. A relative target starts from the folder holding the link, because
      // at has not moved.
      todo.insert(todo.begin(), target.begin(), target.end());
      continue;
    }
    at = next;
    if (at->kind == Node::Kind::folder) folders.push_back(at);
  }
  return at;
}

// Makes room for a new entry and returns its folder. Missing folders are created, and anything
// else standing where a folder is needed is replaced by one. An entry already under the final name
// is removed, so the caller can simply store its node.
MemoryFileSystem::Node& MemoryFileSystem::place_for(const std::string& relative,
                                                    std::string* name) {
  std::vector<std::string> parts = split(relative, false);
  if (parts.empty()) throw std::invalid_argument("no name to put: " + relative);
  *name = parts.back();
  parts.pop_back();
  Node* folder = top_.get();
  for (const std::string& part : parts) {
    auto& child = folder->children[part];
    if (!child || child->kind != Node::Kind::folder) {
      child = std::make_unique<Node>(Node::Kind::folder, now);
    }
    folder = child.get();
  }
  folder->children.erase(*name);
  return *folder;
}

void MemoryFileSystem::put_file(const std::string& relative, std::string_view bytes) {
  std::string name;
  Node& folder = place_for(relative, &name);
  auto data = std::make_shared<FileData>();
  data->bytes = bytes;
  folder.children[name] = Node::file(std::move(data), now);
}

void MemoryFileSystem::put_folder(const std::string& relative) {
  // An existing folder is kept with its contents; place_for would erase it.
  if (Node* node = entry_at(relative); node != nullptr && node->kind == Node::Kind::folder) return;
  std::string name;
  place_for(relative, &name).children[name] = std::make_unique<Node>(Node::Kind::folder, now);
}

// The target is stored unchecked, so links that lead nowhere or outside can be set up.
void MemoryFileSystem::put_link(const std::string& relative, const std::string& target) {
  std::string name;
  Node& folder = place_for(relative, &name);
  auto link = std::make_unique<Node>(Node::Kind::link, now);
  link->target = target;
  folder.children[name] = std::move(link);
}

void MemoryFileSystem::put_special(const std::string& relative) {
  std::string name;
  place_for(relative, &name).children[name] = std::make_unique<Node>(Node::Kind::special, now);
}

// Follows links, unlike the checks below. An empty file gives an empty string, while a folder, a
// special entry or a broken link gives nothing.
std::optional<std::string> MemoryFileSystem::bytes_of(const std::string& relative) const {
  const Node* node = followed(relative);
  if (node == nullptr || node->kind != Node::Kind::file) return std::nullopt;
  return node->data->bytes;
}

bool MemoryFileSystem::exists(const std::string& relative) const {
  return entry_at(relative) != nullptr;
}

std::vector<std::string> MemoryFileSystem::names_in(const std::string& relative) const {
  std::vector<std::string> names;
  const Node* folder = entry_at(relative);
  if (folder == nullptr || folder->kind != Node::Kind::folder) return names;
  for (const auto& entry : folder->children) names.push_back(entry.first);
  return names;
}

// The null test matters: two folders both have no data and would otherwise compare as equal.
bool MemoryFileSystem::shares_data(const std::string& a, const std::string& b) const {
  const Node* x = entry_at(a);
  const Node* y = entry_at(b);
  return x != nullptr && y != nullptr && x->data != nullptr && x->data == y->data;
}

int MemoryFileSystem::name_count(const std::string& relative) const {
  const Node* node = entry_at(relative);
  return node != nullptr && node->kind == Node::Kind::file ? node->data->names : 0;
}

// The file system.

MemoryFileSystem::Resolved MemoryFileSystem::resolve(std::string_view path) const {
  // The common entry of the operations. Components are matched to their stored spelling, so that
  // relative can later be given to the exact lookups entry_at and followed.
  Resolved r;
  r.host = root_;
  std::vector<std::string> parts = split(path, true);
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) {
    // An absolute path must lie inside the working directory, whose own
    // components are matched ignoring case too.
    const std::vector<std::string> root_parts = split(root_, false);
    if (parts.size() < root_parts.size()) {
      r.status = FsStatus::not_allowed;
      return r;
    }
    for (std::size_t i = 0; i < root_parts.size(); ++i) {
      if (fold_ascii(parts[i]) != fold_ascii(root_parts[i])) {
        r.status = FsStatus::not_allowed;
        return r;
      }
    }
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(root_parts.size()));
  }
  // Dots are dropped, but ".." is refused outright, even where it would stay inside the working
  // directory.
  std::erase(parts, std::string("."));
  if (std::find(parts.begin(), parts.end(), "..") != parts.end()) {
    r.status = FsStatus::not_allowed;
    return r;
  }
  // The working directory has no holding folder, so callers must test for the name "." before they
  // use folder.
  if (parts.empty()) {
    r.exists = true;
    r.name = ".";
    r.node = top_.get();
    return r;
  }
  Node* folder = top_.get();
  // Every component but the last must be an existing real folder.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string name = folder->match(parts[i]);
    if (name.empty()) {
      r.status = FsStatus::path_not_found;
      return r;
    }
    Node* next = folder->children.at(name).get();
    if (next->kind != Node::Kind::folder) {
      // A folder on the way that is a link is never passed through.
      r.through_link = next->kind == Node::Kind::link;
      r.status = r.through_link ? FsStatus::not_allowed : FsStatus::path_not_found;
      return r;
    }
    folder = next;
    r.host += "/" + name;
    r.relative = join(r.relative, name);
  }
  r.folder = folder;
  const std::string name = folder->match(parts.back());
  r.exists = !name.empty();
  r.name = r.exists ? name : parts.back();
  if (r.exists) r.node = folder->children.at(name).get();
  r.host += "/" + r.name;
  r.relative = join(r.relative, r.name);
  return r;
}

// Needs an existing entry, since r.node is used at once.
std::shared_ptr<FileData> MemoryFileSystem::readable(const Resolved& r) const {
  // Only a regular file is read, or a link that leads to one inside.
  const Node* node = r.node->kind == Node::Kind::link ? followed(r.relative) : r.node;
  if (node == nullptr || node->kind != Node::Kind::file) return nullptr;
  return node->data;
}

DirEntry MemoryFileSystem::describe(const std::string& name, const std::string& relative,
                                    bool* regular) const {
  // The relative path must name an existing entry in its stored spelling. For a link, time, size
  // and kind come from its target, but the name stays the link's own.
  DirEntry entry;
  entry.name = name;
  const Node* node = entry_at(relative);
  entry.mtime = node->mtime;
  // A link counts as what it leads to; one that leads nowhere as a file.
  if (const Node* target = node->kind == Node::Kind::link ? followed(relative) : node) {
    node = target;
    entry.mtime = node->mtime;
  }
  entry.is_dir = node->kind == Node::Kind::folder;
  if (node->kind == Node::Kind::file) entry.size = node->data->bytes.size();
  if (regular != nullptr) {
    *regular = node->kind == Node::Kind::file || node->kind == Node::Kind::link;
  }
  return entry;
}

std::unique_ptr<InputFile> MemoryFileSystem::open_read(std::string_view path) {
  const Resolved r = resolve(path);
  if (r.status != FsStatus::ok || !r.exists) return nullptr;
  auto data = readable(r);
  if (!data) return nullptr;
  return std::make_unique<PieceReader>(std::move(data), pieces);
}

// Null from try_open_write means just a missing folder, as its other failures have already been
// thrown; here that one becomes an exception too.
std::unique_ptr<OutputFile> MemoryFileSystem::open_write(std::string_view path, bool append) {
  FsStatus status = FsStatus::ok;
  auto file = try_open_write(path, append, &status);
  if (!file) throw WriteFailure(std::string(path), kNoPath);
  return file;
}

std::unique_ptr<OutputFile> MemoryFileSystem::create_new(const Resolved& r,
                                                         std::string_view path) {
  if (r.name == "." || (r.exists && r.node->kind == Node::Kind::folder)) {
    throw WriteFailure(std::string(path), kIsADirectory);
  }
  // The entry is replaced, not emptied: other names of the old file and open readers keep the old
  // bytes, and a link is replaced itself instead of being written through. r.node must not be used
  // after this.
  r.folder->children.erase(r.name);
  auto data = std::make_shared<FileData>();
  r.folder->children[r.name] = Node::file(data, now);
  return std::make_unique<Writer>(std::move(data));
}

std::unique_ptr<OutputFile> MemoryFileSystem::try_open_write(std::string_view path, bool append,
                                                             FsStatus* status) {
  const Resolved r = resolve(path);
  *status = r.status;
  // Only a missing folder fails the way a command fails.
  if (r.status == FsStatus::path_not_found) return nullptr;
  if (r.status != FsStatus::ok) throw WriteFailure(std::string(path), kAccessDenied);
  // Appending to a missing file, a link or a special entry starts a new file; a folder is refused
  // in create_new.
  if (!append || !r.exists || r.node->kind != Node::Kind::file) return create_new(r, path);
  // Appending continues a file's own bytes; one that shares them with
  // another name gets a copy of its own first.
  if (r.node->data->names > 1) {
    // The copy starts with no names because Node::file counts the first one.
    auto own = std::make_shared<FileData>(FileData{r.node->data->bytes, 0});
    // Storing the new node destroys the old one, which takes one name off the shared data. The old
    // time is read before that.
    r.folder->children[r.name] = Node::file(std::move(own), r.node->mtime);
  }
  // Looked up again, as r.node may just have been destroyed.
  Node& file = *r.folder->children.at(r.name);
  file.mtime = now;
  return std::make_unique<Writer>(file.data);
}

// Does the work for both listings and splits the entries by whether their names are allowed on
// Windows. Both results are cleared first, so they are empty after a failure.
FsStatus MemoryFileSystem::scan(std::string_view folder, std::vector<DirEntry>* listed,
                                std::vector<LeftOutEntry>* left_out) {
  listed->clear();
  left_out->clear();
  const Resolved r = resolve(folder);
  if (r.status != FsStatus::ok) return r.status;
  if (!r.exists) return FsStatus::path_not_found;
  // A folder that is a link is never listed.
  if (r.node->kind == Node::Kind::link) return FsStatus::not_allowed;
  if (r.node->kind != Node::Kind::folder) return FsStatus::path_not_found;

  std::vector<std::string> names;
  // Collected separately because the listing order is that of listing_less, not the map's.
  for (const auto& entry : r.node->children) names.push_back(entry.first);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return listing_less(a, b); });
  for (auto& name : names) {
    bool regular = true;
    DirEntry entry = describe(name, join(r.relative, name), &regular);
    entry.regular = regular;
    if (windows_name_allowed(name)) {
      listed->push_back(std::move(entry));
    } else {
      left_out->push_back(LeftOutEntry{std::move(name), entry.is_dir, regular});
    }
  }
  return FsStatus::ok;
}

FsStatus MemoryFileSystem::list(std::string_view folder, std::vector<DirEntry>* entries) {
  std::vector<LeftOutEntry> left_out;
  return scan(folder, entries, &left_out);
}

FsStatus MemoryFileSystem::list_left_out(std::string_view folder,
                                         std::vector<LeftOutEntry>* entries) {
  std::vector<DirEntry> listed;
  return scan(folder, &listed, entries);
}

FolderState MemoryFileSystem::folder_state(std::string_view path, bool /*for_writing*/) {
  const Resolved r = resolve(path);
  // Tested before the status, since resolve reports a link on the way as not_allowed and the
  // answer would otherwise be denied.
  if (r.through_link) return FolderState::link;
  if (r.status == FsStatus::not_allowed) return FolderState::denied;
  if (r.status != FsStatus::ok || !r.exists) return FolderState::missing;
  if (r.node->kind == Node::Kind::link) return FolderState::link;
  if (r.node->kind != Node::Kind::folder) return FolderState::not_a_folder;
  return FolderState::usable;
}

std::optional<DirEntry> MemoryFileSystem::stat(std::string_view path) {
  const Resolved r = resolve(path);
  if (r.status != FsStatus::ok || !r.exists) return std::nullopt;
  return describe(r.name, r.relative, nullptr);
}

// Only the last folder is created; its parent must exist. A name differing only in case counts as
// existing, whatever kind of entry it is.
FsStatus MemoryFileSystem::make_dir(std::string_view path) {
  const Resolved r = resolve(path);
  if (r.status != FsStatus::ok) return r.status;
  if (r.exists) return FsStatus::already_exists;
  r.folder->children[r.name] = std::make_unique<Node>(Node::Kind::folder, now);
  return FsStatus::ok;
}

FsStatus MemoryFileSystem::remove_dir(std::string_view path) {
  const Resolved r = resolve(path);
  if (r.status != FsStatus::ok) return r.status;
  if (!r.exists) return FsStatus::file_not_found;
  if (r.name == "." || r.node->kind != Node::Kind::folder) return FsStatus::not_allowed;
  // Never removes a folder's contents along with it.
  if (!r.node->children.empty()) return FsStatus::not_empty;
  r.folder->children.erase(r.name);
  return FsStatus::ok;
}

FsStatus MemoryFileSystem::remove_file(std::string_view path) {
  const Resolved r = resolve(path);
  if (r.status != FsStatus::ok) return r.status;
  if (!r.exists) return FsStatus::file_not_found;
  if (r.name == "." || r.node->kind == Node::Kind::folder) return FsStatus::not_allowed;
  // A link goes itself, never what it leads to.
  r.folder->children.erase(r.name);
  return FsStatus::ok;
}

// The new name is a bare name, so an entry cannot move to another folder this way.
FsStatus MemoryFileSystem::rename(std::string_view path, std::string_view new_name) {
  const Resolved from = resolve(path);
  if (from.status != FsStatus::ok) return from.status;
  if (!from.exists || from.name == ".") return FsStatus::file_not_found;
  if (new_name.empty() || new_name.find_first_of("/\\") != std::string_view::npos ||
      new_name == "." || new_name == "..") {
    return FsStatus::not_allowed;
  }
  // Changing only the case is allowed: for a.txt to A.txt the match is a.txt itself. A different
  // entry that matches blocks the renaming.
  const std::string existing = from.folder->match(new_name);
  if (!existing.empty() && existing != from.name) return FsStatus::already_exists;
  auto node = std::move(from.folder->children.at(from.name));
  from.folder->children.erase(from.name);
  from.folder->children[std::string(new_name)] = std::move(node);
  return FsStatus::ok;
}

FsStatus MemoryFileSystem::copy_file(std::string_view from_path, std::string_view to_path) {
  const Resolved from = resolve(from_path);
  if (from.status != FsStatus::ok) return from.status;
  if (!from.exists) return FsStatus::file_not_found;
  const auto source = readable(from);
  if (!source) return FsStatus::not_allowed;
  const Resolved to = resolve(to_path);
  if (to.status == FsStatus::path_not_found) return to.status;
  // A target that cannot be created stops the run, as any failed write.
  if (to.status != FsStatus::ok) throw WriteFailure(std::string(to_path), kAccessDenied);
  // Copying a file onto itself must stop here, before create_new replaces it with an empty one.
  if (to.exists && to.folder == from.folder && to.name == from.name) return FsStatus::ok;
  const std::string bytes = source->bytes;
  create_new(to, to_path)->write(bytes);
  return FsStatus::ok;
}

// Adds another name for the same bytes, so a later append first separates the two. A link is not
// followed as the source.
FsStatus MemoryFileSystem::link_file(std::string_view from_path, std::string_view to_path) {
  const Resolved from = resolve(from_path);
  if (from.status != FsStatus::ok) return from.status;
  if (!from.exists) return FsStatus::file_not_found;
  if (from.node->kind != Node::Kind::file) return FsStatus::not_allowed;
  const Resolved to = resolve(to_path);
  if (to.status != FsStatus::ok) return to.status;
  if (to.exists) {
    if (to.name == "." || to.node->kind == Node::Kind::folder) return FsStatus::not_allowed;
    // Already a name of the same bytes, possibly the very same entry; erasing it would leave
    // from.node dangling below.
    if (to.node->data == from.node->data) return FsStatus::ok;
    to.folder->children.erase(to.name);
  }
  to.folder->children[to.name] = Node::file(from.node->data, from.node->mtime);
  return FsStatus::ok;
}

// For a path that fails, this is the part reached before it failed: with root /work and only
// folder a present, a\b\c gives /work/a. A new name in an existing folder is included as given.
std::string MemoryFileSystem::host_path(std::string_view path) { return resolve(path).host; }

}  // namespace docbase::testing
