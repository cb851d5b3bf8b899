// The texts of txt_in as a run takes them.
//
// Only regular files are texts (a link counts as what it leads to); a
// folder, a FIFO, a device or a socket is left out, whatever its name. Of
// the files, a name the Windows file system cannot hold is left out, as in
// every listing; so is a name longer than kMaxInputNameBytes, and a name
// equal, ignoring ASCII case, to one before it in listing order: Windows
// holds only one of them, and the later copy would overwrite the earlier
// one's in the working folder.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace docbase {

// The working names made from an input name add up to 8 bytes and must
// stay within the 255-byte limit of a name.
inline constexpr std::size_t kMaxInputNameBytes = 240;

enum class LeftOutReason {
  windows_name,  // a byte below 32 or one of < > : " / \ | ? *
  too_long,      // longer than kMaxInputNameBytes
  case_twin,     // equal ignoring case to a name before it
  not_regular,   // a folder, FIFO, device or socket
};

struct LeftOutText {
  std::string name;
  LeftOutReason reason = LeftOutReason::windows_name;
  std::string twin;  // case_twin: the listed name it repeats
  bool is_dir = false;
  bool regular = true;
};

// The entries of txt_in, each in listing order.
struct InputFolder {
  FsStatus status = FsStatus::ok;
  std::vector<DirEntry> texts;
  std::vector<LeftOutText> left_out;
};

InputFolder read_input_folder(FileSystem& fs);

// The working directory with txt_in as a run takes it: a listing of txt_in
// shows its texts only, so that no command lists, counts or copies an
// entry that is left out. Every other call goes straight through.
class InputFolderView final : public FileSystemWrapper {
 public:
  explicit InputFolderView(FileSystem& below) : FileSystemWrapper(below) {}

  FsStatus list(std::string_view folder, std::vector<DirEntry>* entries) override;
  FsStatus list_left_out(std::string_view folder, std::vector<LeftOutEntry>* entries) override;

 private:
  bool is_input_folder(std::string_view folder);
};

}  // namespace docbase
