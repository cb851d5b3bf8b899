// A file system that holds every change in memory until it is committed,
// over another that it only reads meanwhile.
//
// A run started from a directory that does not hold the program stops at
// its tool checks; until they pass, the run's files are held here, so that
// such a stop leaves that directory exactly as it was. Before the checks a
// run writes and deletes only files directly in the working directory, so
// only those are held: while holding, any other change is refused (a write
// throws WriteFailure, a folder change or a link answers not_allowed).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/env.h"

namespace docbase {

class HeldFileSystem : public FileSystem {
 public:
  explicit HeldFileSystem(FileSystem& below) : below_(below) {}

  bool holding() const { return holding_; }
  // Writes the held changes to the file system below; from then on every
  // call goes straight through. Nothing happens once committed.
  void commit();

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
  std::string working_directory() override;
  std::string host_path(std::string_view path) override;

 private:
  struct HeldFile {
    std::string name;  // as it will be written
    std::shared_ptr<std::string> bytes;
    std::int64_t mtime = 0;
  };
  // What a name directly in the working directory stands for while holding.
  struct Seen {
    HeldFile* held = nullptr;        // a held file
    std::optional<DirEntry> below;   // else an entry below, not removed
  };

  Seen look_up(const std::string& name);
  std::string content_of(const Seen& seen);
  HeldFile& hold(const std::string& name, std::string bytes);
  void forget(const Seen& seen);

  FileSystem& below_;
  bool holding_ = true;
  // Held files by their name with ASCII letters folded.
  std::map<std::string, HeldFile> files_;
  // Names below that are deleted, as they stand there.
  std::set<std::string> removed_;
};

}  // namespace docbase
