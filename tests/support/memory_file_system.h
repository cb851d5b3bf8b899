// A working directory held in memory, for the unit tests and the fuzz
// targets: the FileSystem contract of env.h as far as a memory model can
// keep it. Paths take the Windows form, ASCII case is ignored in every
// component, listings leave out what the real one leaves out, folders nest,
// a file may have several names that share its data (link_file), and a
// symbolic link or an entry that is no regular file can be set up to see
// how the program meets it.
//
// What memory cannot hold: nothing lies outside the working directory, so
// a link that leads out leads nowhere; there are no permissions and no
// full disk (a FileSystemWrapper adds those where a test needs them).
//
// Read back, a file hands out its bytes in pieces of the sizes a caller
// chooses, as a pipe or a slow disk might.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace docbase::testing {

// Sizes of the successive reads: max_piece 0 gives each read all it asks
// for; otherwise reads of 1 to max_piece bytes, drawn from seed.
struct ReadPieces {
  std::uint32_t seed = 0;
  std::uint32_t max_piece = 0;
};

class MemoryFileSystem : public FileSystem {
 public:
  // root: the working directory's absolute path, as working_directory()
  // gives it.
  explicit MemoryFileSystem(std::string root = "/Memory/Work");
  ~MemoryFileSystem() override;

  // How files opened from now on are read.
  ReadPieces pieces;
  // The modification time that files and folders take when made or written.
  std::int64_t now = 0;

  // Set-up and checks behind the program's back, as TempDir offers them on
  // disk: '/'-separated paths below the working directory, names exactly
  // as given (any bytes), folders on the way made as needed.
  void put_file(const std::string& relative, std::string_view bytes);
  void put_folder(const std::string& relative);
  // A symbolic link to target: a '/'-separated path relative to the
  // link's folder, or an absolute one.
  void put_link(const std::string& relative, const std::string& target);
  // An entry that is no regular file, no folder and no link (a FIFO, a
  // device, a socket).
  void put_special(const std::string& relative);
  // A file's bytes; nullopt when the entry is missing or no regular file.
  std::optional<std::string> bytes_of(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // Names directly in a folder, sorted bytewise.
  std::vector<std::string> names_in(const std::string& relative = "") const;
  // Whether two names are one file's.
  bool shares_data(const std::string& a, const std::string& b) const;
  // How many names the regular file at an entry has; 0 for any other entry.
  int name_count(const std::string& relative) const;

  std::unique_ptr<InputFile> open_read(std::string_view path) override;
  std::unique_ptr<OutputFile> open_write(std::string_view path, bool append) override;
  std::unique_ptr<OutputFile> try_open_write(std::string_view path, bool append,
                                             FsStatus* status) override;
  FsStatus list(std::string_view folder, std::vector<DirEntry>* entries) override;
  FsStatus list_left_out(std::string_view folder, std::vector<LeftOutEntry>* entries) override;
  FolderState folder_state(std::string_view path, bool for_writing) override;
  std::optional<DirEntry> stat(std::string_view path) override;
  FsStatus make_dir(std::string_view path) override;
  FsStatus remove_dir(std::string_view path) override;
  FsStatus remove_file(std::string_view path) override;
  FsStatus rename(std::string_view path, std::string_view new_name) override;
  FsStatus copy_file(std::string_view from, std::string_view to) override;
  FsStatus link_file(std::string_view from, std::string_view to) override;
  std::string working_directory() override { return root_; }
  std::string host_path(std::string_view path) override;

  struct FileData;
  struct Node;

 private:
  struct Resolved;

  Resolved resolve(std::string_view path) const;
  // The entry at a '/'-separated path of exact names, links not followed;
  // nullptr when there is none.
  Node* entry_at(const std::string& relative) const;
  // What the entry at an exact path is or, when it is a link, leads to
  // inside the working directory; nullptr when nothing.
  const Node* followed(const std::string& relative) const;
  // The folder that is to hold a set-up entry, made as needed, and the
  // entry's name; whatever bore the name is gone.
  Node& place_for(const std::string& relative, std::string* name);
  // The bytes an existing entry can be read for: a regular file, or a link
  // that leads to one inside.
  std::shared_ptr<FileData> readable(const Resolved& r) const;
  DirEntry describe(const std::string& name, const std::string& relative, bool* regular) const;
  FsStatus scan(std::string_view folder, std::vector<DirEntry>* listed,
                std::vector<LeftOutEntry>* left_out);
  std::unique_ptr<OutputFile> create_new(const Resolved& r, std::string_view path);

  std::string root_;
  std::unique_ptr<Node> top_;
};

}  // namespace docbase::testing
