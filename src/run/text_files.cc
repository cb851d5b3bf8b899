#include "run/text_files.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "run/strings.h"

namespace docbase {

namespace {
constexpr std::size_t kReadChunk = 1 << 16;

// A buffer of new_capacity bytes that holds the first size bytes of data,
// a buffer of capacity bytes (or none), which goes back.
char* moved_buffer(char* data, std::size_t size, std::size_t capacity, std::size_t new_capacity) {
  char* moved = LargeBlockAllocator<char>().allocate(new_capacity);
  if (size > 0) std::memcpy(moved, data, size);
  if (data != nullptr) LargeBlockAllocator<char>().deallocate(data, capacity);
  return moved;
}
}  // namespace

TextReader::TextReader(FileSystem& fs, std::string_view path) : fs_(fs), path_(path) { rewind(); }

void TextReader::rewind() {
  file_ = fs_.open_read(path_);
  size_ = 0;
  pos_ = 0;
  dropped_ = 0;
  eof_ = file_ == nullptr;
}

bool TextReader::fill() {
  if (eof_) return false;
  dropped_ += pos_;
  pos_ = 0;
  size_ = 0;
  if (buffer_ == nullptr) buffer_.reset(new char[kReadChunk]);
  size_ = file_->read(buffer_.get(), kReadChunk);
  if (size_ == 0) eof_ = true;
  return size_ > 0;
}

int TextReader::peek() {
  if (pos_ >= size_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool TextReader::at_end() { return peek() < 0; }

// Takes the next bytes of the current line, at most max of them, and
// appends them to out when there is one. True when the line has ended.
bool TextReader::take_line(std::string* out, std::size_t max) {
  std::size_t taken = 0;
  while (true) {
    if (pos_ >= size_ && !fill()) return true;  // the file's end ends the line
    // Everything up to the next line end, or up to the limit, in one piece.
    const char* begin = buffer_.get() + pos_;
    const char* end = begin + std::min(size_ - pos_, max - taken);
    const char* p = find_line_end(begin, end);
    if (out != nullptr) out->append(begin, p);
    const auto count = static_cast<std::size_t>(p - begin);
    pos_ += count;
    taken += count;
    if (p == end && taken < max) continue;  // the buffer ran out
    // At a line end, or at the limit: a line end that follows at once
    // belongs to these bytes.
    const int next = p < end ? static_cast<unsigned char>(*p) : peek();
    if (next < 0) return true;
    if (next != '\n' && next != '\r') return false;
    ++pos_;
    if (next == '\r' && peek() == '\n') ++pos_;
    return true;
  }
}

std::string TextReader::read_line() {
  std::string line;
  take_line(&line, std::string::npos);
  return line;
}

bool TextReader::read_line_piece(std::string& piece, std::size_t max) {
  return take_line(&piece, max);
}

void TextReader::skip_bytes(std::uint64_t n) {
  while (n > 0 && (pos_ < size_ || fill())) {
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - pos_));
    pos_ += step;
    n -= step;
  }
}

void PieceText::move_to(std::size_t capacity) {
  data_ = moved_buffer(data_, size_, capacity_, capacity);
  capacity_ = capacity;
}

void PieceText::release() noexcept {
  if (data_ != nullptr) LargeBlockAllocator<char>().deallocate(data_, capacity_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

// Writes a file's chunks one at a time on a thread of its own.
class TextWriter::ChunkWriter {
 public:
  explicit ChunkWriter(OutputFile& file) : file_(file), thread_([this] { serve(); }) {}
  // Writes what was handed over, then ends the thread.
  ~ChunkWriter() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  // Waits until the chunk handed over before is written; rethrows its
  // failure once.
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    if (failure_ != nullptr) std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  // Hands over a chunk, which must stay as it is until wait() returns.
  void hand(std::string_view bytes) {
    wait();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      chunk_ = bytes;
      pending_ = true;
    }
    changed_.notify_all();
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return pending_ || stopping_; });
      if (!pending_) return;
      lock.unlock();
      std::exception_ptr failure;
      try {
        file_.write_past_cache(chunk_);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = failure;
      pending_ = false;
      changed_.notify_all();
    }
  }

  OutputFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string_view chunk_;
  bool pending_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: it starts once the rest is made
};

TextWriter::TextWriter(FileSystem& fs, std::string_view path, Caching caching)
    : file_(fs.open_write(path, false)), past_cache_(caching == Caching::past_cache) {}

TextWriter::TextWriter(std::unique_ptr<OutputFile> file, Caching caching)
    : file_(std::move(file)), past_cache_(caching == Caching::past_cache) {}

TextWriter::~TextWriter() {
  try {
    close();
  } catch (...) {
  }
  release_buffer();
}

void TextWriter::release_buffer() noexcept {
  behind_.reset();
  if (behind_buffer_ != nullptr) LargeBlockAllocator<char>().deallocate(behind_buffer_, capacity_);
  behind_buffer_ = nullptr;
  if (data_ != nullptr) LargeBlockAllocator<char>().deallocate(data_, capacity_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

// The buffer grows with what waits to be written: a small file's stays
// small, and a large file's ends in one large block, reused from writer to
// writer.
bool TextWriter::make_room(std::size_t bytes) {
  // A small file keeps a small buffer from the heap; a larger one takes a
  // whole block at once rather than growing through sizes whose fresh
  // pages cost more than the copying. Of the block a writer touches the
  // write chunk and the piece that crosses it.
  constexpr std::size_t kFirst = 4096;
  constexpr std::size_t kSmallest = 64 << 10;
  constexpr std::size_t kLargest = 4 * kWriteChunk;
  if (size_ + bytes > kLargest) return false;
  std::size_t capacity = capacity_ == 0 ? kFirst : capacity_;
  while (capacity < size_ + bytes) capacity *= 2;
  if (capacity > kSmallest) capacity = kLargest;
  data_ = moved_buffer(data_, size_, capacity_, capacity);
  capacity_ = capacity;
  return true;
}

void TextWriter::write_through(std::string_view piece) {
  if (size_ + piece.size() <= capacity_ || make_room(piece.size())) {
    copy_piece(data_ + size_, piece);
    size_ += piece.size();
    if (size_ >= kWriteChunk) flush_chunk();
    return;
  }
  flush();
  if (piece.size() < kWriteChunk) {
    write_through(piece);
  } else if (file_ != nullptr) {
    file_->write(piece);
    written_ += piece.size();
  }
}

void TextWriter::flush_chunk() {
  const auto at = reinterpret_cast<std::uintptr_t>(data_);
  if (!past_cache_ || file_ == nullptr || at % kPastCacheBlock != 0 ||
      written_ % kPastCacheBlock != 0) {
    flush();
    return;
  }
  const std::size_t blocks = size_ / kPastCacheBlock * kPastCacheBlock;
  if (behind_ == nullptr) {
    try {
      if (behind_buffer_ == nullptr) behind_buffer_ = LargeBlockAllocator<char>().allocate(capacity_);
      behind_ = std::make_unique<ChunkWriter>(*file_);
    } catch (const std::system_error&) {
      // No thread to spare: the chunk is written here.
    }
  }
  written_ += blocks;
  size_ -= blocks;
  if (behind_ == nullptr) {
    file_->write_past_cache({data_, blocks});
    std::memmove(data_, data_ + blocks, size_);
    return;
  }
  behind_->hand({data_, blocks});
  std::memcpy(behind_buffer_, data_ + blocks, size_);
  std::swap(data_, behind_buffer_);
}

void TextWriter::wait_behind() {
  if (behind_ != nullptr) behind_->wait();
}

void TextWriter::flush() {
  wait_behind();
  if (size_ > 0 && file_ != nullptr) file_->write({data_, size_});
  written_ += size_;
  size_ = 0;
}

void TextWriter::write_repeated(std::string_view text, std::uint64_t count) {
  for (; count > 0; --count) write_pieces(text);
}

void TextWriter::close() {
  if (file_ == nullptr) return;
  auto file = std::move(file_);
  file_ = nullptr;
  auto behind = std::move(behind_);  // declared after the file: gone before it
  if (behind != nullptr) behind->wait();
  if (size_ > 0) file->write({data_, size_});
  size_ = 0;
  behind.reset();
  release_buffer();
  file->close();
}

}  // namespace docbase
