#include "run/text_files.h"

#include <exception>

namespace docbase {

namespace {
constexpr std::size_t kReadChunk = 1 << 16;
constexpr std::size_t kWriteChunk = 1 << 20;
}  // namespace

TextReader::TextReader(FileSystem& fs, std::string_view path) : fs_(fs), path_(path) { rewind(); }

void TextReader::rewind() {
  file_ = fs_.open_read(path_);
  buffer_.clear();
  pos_ = 0;
  eof_ = file_ == nullptr;
}

bool TextReader::fill() {
  if (eof_) return false;
  buffer_.erase(0, pos_);
  pos_ = 0;
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadChunk);
  const std::size_t got = file_->read(buffer_.data() + old_size, kReadChunk);
  buffer_.resize(old_size + got);
  if (got == 0) eof_ = true;
  return got > 0;
}

int TextReader::peek() {
  if (pos_ >= buffer_.size() && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool TextReader::at_end() { return peek() < 0; }

std::string TextReader::read_line() {
  std::string line;
  while (true) {
    if (pos_ >= buffer_.size() && !fill()) return line;
    // Take everything up to the next line end in one piece.
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + buffer_.size();
    const char* p = begin;
    while (p < end && *p != '\n' && *p != '\r') ++p;
    line.append(begin, p);
    pos_ += static_cast<std::size_t>(p - begin);
    if (p == end) continue;
    ++pos_;
    if (*p == '\r' && peek() == '\n') ++pos_;
    return line;
  }
}

TextWriter::TextWriter(FileSystem& fs, std::string_view path)
    : path_(path), file_(fs.open_write(path, false)) {}

TextWriter::~TextWriter() {
  try {
    close();
  } catch (...) {
  }
}

void TextWriter::flush() {
  if (!buffer_.empty() && file_ != nullptr) file_->write(buffer_);
  buffer_.clear();
}

void TextWriter::write_text(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kWriteChunk) flush();
}

void TextWriter::write_line(std::string_view text) {
  buffer_ += text;
  buffer_ += "\r\n";
  if (buffer_.size() >= kWriteChunk) flush();
}

void TextWriter::close() {
  if (file_ == nullptr) return;
  auto file = std::move(file_);
  file_ = nullptr;
  if (!buffer_.empty()) file->write(buffer_);
  buffer_.clear();
  file->close();
}

}  // namespace docbase
