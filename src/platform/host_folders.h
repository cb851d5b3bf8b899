// Folders of the host named by their host paths, for the command-line front
// door: it looks at the folders a user names, makes a private working folder
// beside the output, and publishes a finished document base by renaming it.
// A run itself never uses these; it sees only its working directory through
// a FileSystem.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace docbase {

// What a host path names. The last component is not followed when it is a
// symbolic link, unless asked.
enum class HostKind { missing, folder, file, link, other, unknown };
HostKind host_kind(const std::string& path, bool follow_link = false);

// The path with every link and "." or ".." resolved; nullopt when some
// component does not exist or cannot be searched.
std::optional<std::string> host_real_path(const std::string& path);

// The names in a folder ("." and ".." aside), in no particular order;
// nullopt when it cannot be listed, with the system's reason.
std::optional<std::vector<std::string>> host_names(const std::string& folder,
                                                   std::string* reason = nullptr);

// Whether this process may make and remove entries in a folder.
bool host_folder_writable(const std::string& folder);

// A folder made for this process alone: a new name from prefix in parent,
// locked (flock on the folder itself) while the object lives, so that
// another process can tell a live folder from a dead one's leftovers.
class LockedFolder {
 public:
  // Makes and locks a new folder; nullptr with the reason when it cannot.
  static std::unique_ptr<LockedFolder> make(const std::string& parent, const std::string& prefix,
                                            std::string* reason);
  // Locks an existing folder that no live process holds; nullptr when one
  // does, or when it is no folder of its own (a link, a file).
  static std::unique_ptr<LockedFolder> take_over(const std::string& path);
  ~LockedFolder();
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  LockedFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

// Removes a folder and everything below it; links are removed, never
// followed. False with the reason when something could not be removed.
bool host_remove_tree(const std::string& path, std::string* reason = nullptr);

// Makes one folder.
bool host_make_folder(const std::string& path, std::string* reason = nullptr);

// How a file came to its second place.
enum class TakenAs { link, copy, unreadable, failed };
// Gives the file at from (a link followed) a second name at to: a hard link
// where the system allows one, a copy otherwise. The file at from is only
// read. unreadable: from cannot be opened for reading; failed: the copy
// cannot be made (no room, no permission at to).
TakenAs host_take_file(const std::string& from, const std::string& to, std::string* reason);

// Renames a folder to a name that must be free: fails when something is
// there.
bool host_rename_new(const std::string& from, const std::string& to, std::string* reason);
// Swaps two entries at once, so that neither name is ever missing. Where the
// file system cannot swap, to is first moved to aside, then from to to.
bool host_exchange(const std::string& from, const std::string& to, const std::string& aside,
                   std::string* reason);

// Sets an environment variable of this process.
void set_environment_value(const char* name, const std::string& value);

// Whether standard error is a terminal.
bool standard_error_is_terminal();

}  // namespace docbase
