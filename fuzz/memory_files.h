// An in-memory working directory for the fuzz targets: files are byte
// strings, and a file read back hands out its bytes in pieces of the sizes a
// caller chooses, as a pipe or a slow disk might.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "platform/env.h"

namespace docbase::fuzz {

// Sizes of the successive reads: 0 gives each read all it asks for;
// otherwise reads of 1 to max_piece bytes, drawn from seed.
struct Pieces {
  std::uint32_t seed = 0;
  std::uint32_t max_piece = 0;
};

// The ways of handing out a given input: whole, in pieces of up to a
// thirty-second of it (a byte or two for short inputs), and in large pieces.
// The sizes are drawn from the input's own bytes, so the fuzzer reaches
// every way of splitting a file by changing it.
inline std::vector<Pieces> ways_to_read(std::string_view data) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : data) hash = (hash ^ c) * 16777619u;
  hash |= 1u;
  return {Pieces{}, Pieces{hash, static_cast<std::uint32_t>(1 + data.size() / 32)},
          Pieces{hash, 5000}};
}

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string, std::less<>> files;
  Pieces pieces;

  std::unique_ptr<InputFile> open_read(std::string_view path) override {
    const auto it = files.find(path);
    if (it == files.end()) return nullptr;
    return std::make_unique<Reader>(it->second, pieces);
  }
  std::unique_ptr<OutputFile> open_write(std::string_view path, bool append) override {
    std::string& file = files[std::string(path)];
    if (!append) file.clear();
    return std::make_unique<Writer>(file);
  }
  std::unique_ptr<OutputFile> try_open_write(std::string_view path, bool append,
                                             FsStatus* status) override {
    *status = FsStatus::ok;
    return open_write(path, append);
  }
  FsStatus list(std::string_view, std::vector<DirEntry>*) override { return FsStatus::not_allowed; }
  FsStatus list_left_out(std::string_view, std::vector<LeftOutEntry>* entries) override {
    entries->clear();
    return FsStatus::not_allowed;
  }
  FolderState folder_state(std::string_view, bool) override { return FolderState::missing; }
  std::optional<DirEntry> stat(std::string_view) override { return std::nullopt; }
  FsStatus make_dir(std::string_view) override { return FsStatus::not_allowed; }
  FsStatus remove_dir(std::string_view) override { return FsStatus::not_allowed; }
  FsStatus remove_file(std::string_view path) override {
    const auto it = files.find(path);
    if (it == files.end()) return FsStatus::file_not_found;
    files.erase(it);
    return FsStatus::ok;
  }
  FsStatus rename(std::string_view, std::string_view) override { return FsStatus::not_allowed; }
  FsStatus copy_file(std::string_view, std::string_view) override { return FsStatus::not_allowed; }
  std::string working_directory() override { return "/fuzz"; }
  std::string host_path(std::string_view path) override { return std::string(path); }

 private:
  class Reader : public InputFile {
   public:
    // The size the file had when opened is what can be read.
    Reader(std::string bytes, Pieces pieces) : bytes_(std::move(bytes)), pieces_(pieces) {}
    std::size_t read(char* buf, std::size_t n) override {
      std::size_t take = std::min(n, bytes_.size() - at_);
      if (pieces_.max_piece > 0) {
        pieces_.seed = pieces_.seed * 214013u + 2531011u;
        take = std::min<std::size_t>(take, (pieces_.seed >> 16) % pieces_.max_piece + 1);
      }
      std::memcpy(buf, bytes_.data() + at_, take);
      at_ += take;
      return take;
    }

   private:
    std::string bytes_;
    Pieces pieces_;
    std::size_t at_ = 0;
  };

  class Writer : public OutputFile {
   public:
    explicit Writer(std::string& file) : file_(file) {}
    void write(std::string_view bytes) override { file_ += bytes; }
    void close() override {}

   private:
    std::string& file_;
  };
};

}  // namespace docbase::fuzz
