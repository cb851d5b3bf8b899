// The command interpreter's commands, carried out in process.
//
// Each command kind is one typed operation: its arguments and its
// redirection are parameters, never a command string, so no file name, word
// or address can change what a command does. Each method's comment shows the
// command line it stands for. Output goes to the redirection file, or to the
// console when there is none; failures write the interpreter's kind of
// message to standard error and the run goes on. "cmd /c X" runs X in a
// fresh interpreter, which here is X itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "run/listing.h"

namespace docbase {

// Where a command's output goes: "> a" creates or empties a, ">> a" appends
// to a; "> a > b" creates both and writes to the last. No file: the console.
struct Redirect {
  std::vector<std::string> files;
  bool append = false;  // applies to the last file

  static Redirect console() { return {}; }
  static Redirect to(std::string file) { return {{std::move(file)}, false}; }
  static Redirect append_to(std::string file) { return {{std::move(file)}, true}; }
  static Redirect to_both(std::string first, std::string last) {
    return {{std::move(first), std::move(last)}, false};
  }
};

class CommandInterpreter {
 public:
  CommandInterpreter(FileSystem& fs, Console& console) : fs_(fs), console_(console) {}

  // chcp
  void chcp(const Redirect& out = Redirect::console());
  // cd > file
  void cd(const Redirect& out);
  // dir [pattern]: the full listing. An empty pattern lists the working
  // directory; a pattern may name a folder ("htm_in\\*.*").
  void dir(std::string_view pattern, const Redirect& out);
  // dir /b pattern
  void dir_bare(std::string_view pattern, const Redirect& out);
  // dir /b /s folder\pattern: absolute paths of the files below the folder.
  void dir_bare_recursive(std::string_view pattern, const Redirect& out);
  // md folder
  void md(std::string_view path, const Redirect& out = Redirect::console());
  // rd folder
  void rd(std::string_view path, const Redirect& out = Redirect::console());
  // del /q pattern
  void del(std::string_view pattern, const Redirect& out = Redirect::console());
  // copy [/y] source [target]: source may hold wildcards; target may be a
  // file name, a folder ("htm_out\\", with its separator), or empty for the
  // working directory. Existing targets are overwritten (the program never
  // answers a question); a file name that a folder has taken stops the run
  // (WriteFailure).
  void copy(std::string_view source, std::string_view target,
            const Redirect& out = Redirect::console());
  // rename "path" "new name"
  void rename(std::string_view path, std::string_view new_name,
              const Redirect& out = Redirect::console());
  // sort input /o output: the lines in listing order, held in memory up to
  // kSortMemory bytes and beyond it in temporary files.
  void sort(std::string_view input, std::string_view output,
            const Redirect& out = Redirect::console());
  static constexpr std::size_t kSortMemory = std::size_t{64} << 10;
  // find /i "text" file
  void find_ignore_case(std::string_view text, std::string_view file, const Redirect& out);
  // findstr [/i] "text" file
  void findstr(std::string_view text, std::string_view file, bool ignore_case,
               const Redirect& out);
  // cmd /c for %i in (pattern) do del /q %i
  void for_each_del(std::string_view pattern, const Redirect& out);

 private:
  class Sink;
  // The files of copy: *copied counts those copied.
  void copy_files(std::string_view source, std::string_view target, int* copied);
  // Runs a command with its output going where out says: every
  // redirection file is made first, and the command does not run when one
  // cannot be.
  template <typename Command>
  void redirected(const Redirect& out, Command&& command);

  FileSystem& fs_;
  Console& console_;
};

}  // namespace docbase
