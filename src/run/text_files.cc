#include "run/text_files.h"

#include <algorithm>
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
  dropped_ = 0;
  eof_ = file_ == nullptr;
}

bool TextReader::fill() {
  if (eof_) return false;
  buffer_.erase(0, pos_);
  dropped_ += pos_;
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

int TextReader::get() {
  const int c = peek();
  if (c >= 0) ++pos_;
  return c;
}

bool TextReader::at_end() { return peek() < 0; }

// Takes the next bytes of the current line, at most max of them, and
// appends them to out when there is one. True when the line has ended.
bool TextReader::take_line(std::string* out, std::size_t max) {
  std::size_t taken = 0;
  while (true) {
    if (pos_ >= buffer_.size() && !fill()) return true;  // the file's end ends the line
    // Everything up to the next line end, or up to the limit, in one piece.
    const char* begin = buffer_.data() + pos_;
    const char* end = begin + std::min(buffer_.size() - pos_, max - taken);
    const char* p = begin;
    while (p < end && *p != '\n' && *p != '\r') ++p;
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
  while (n > 0 && (pos_ < buffer_.size() || fill())) {
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size() - pos_));
    pos_ += step;
    n -= step;
  }
}

std::string TextReader::read_field() {
  const auto skip_blanks = [this] {
    while (peek() == ' ' || peek() == '\t') ++pos_;
  };
  skip_blanks();
  std::string field;
  const bool quoted = peek() == '"';
  if (quoted) ++pos_;
  const char stop = quoted ? '"' : ',';
  const auto ends_field = [stop](char c) { return c == stop || c == '\r' || c == '\n'; };
  while (true) {
    if (pos_ >= buffer_.size() && !fill()) break;
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + buffer_.size();
    const std::size_t room = kFieldMax - field.size();
    const char* limit = begin + std::min(room, static_cast<std::size_t>(end - begin));
    const char* p = begin;
    while (p < limit && !ends_field(*p)) ++p;
    field.append(begin, p);
    pos_ += static_cast<std::size_t>(p - begin);
    if (p == limit && field.size() < kFieldMax) continue;  // the buffer ran out
    // The byte after the field's bytes. A field that has reached the limit
    // is longer only when another of its bytes follows; then it is cut here
    // and its rest starts the next field.
    const int next = p < limit ? static_cast<unsigned char>(*p) : peek();
    if (next >= 0 && !ends_field(static_cast<char>(next))) return field;
    if (quoted && next == '"') ++pos_;
    break;
  }
  skip_blanks();
  const int c = peek();
  if (c == ',' || c == '\n') {
    ++pos_;
  } else if (c == '\r') {
    ++pos_;
    if (peek() == '\n') ++pos_;
  }
  return field;
}

std::vector<std::string> TextReader::read_record(std::size_t n) {
  std::vector<std::string> fields;
  fields.reserve(n);
  for (std::size_t i = 0; i < n; ++i) fields.push_back(read_field());
  return fields;
}

TextWriter::TextWriter(FileSystem& fs, std::string_view path, Mode mode)
    : path_(path), file_(fs.open_write(path, mode == append)) {}

TextWriter::~TextWriter() noexcept(false) {
  // A failure is never silent; while another exception unwinds, that one
  // already ends the run.
  if (file_ == nullptr) return;
  if (std::uncaught_exceptions() > 0) {
    try {
      close();
    } catch (...) {
    }
    return;
  }
  close();
}

void TextWriter::flush() {
  if (!buffer_.empty() && file_ != nullptr) file_->write(buffer_);
  buffer_.clear();
}

void TextWriter::write_text(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kWriteChunk) flush();
}

void TextWriter::write_repeated(std::string_view text, std::uint64_t count) {
  for (; count > 0; --count) {
    buffer_ += text;
    if (buffer_.size() >= kWriteChunk) flush();
  }
}

void TextWriter::write_line(std::string_view text) {
  buffer_ += text;
  buffer_ += "\r\n";
  if (buffer_.size() >= kWriteChunk) flush();
}

template <typename Fields>
void TextWriter::append_record(const Fields& fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) buffer_ += ',';
    first = false;
    buffer_ += '"';
    buffer_ += field;
    buffer_ += '"';
  }
  buffer_ += "\r\n";
  if (buffer_.size() >= kWriteChunk) flush();
}

void TextWriter::write_record(std::initializer_list<std::string_view> fields) {
  append_record(fields);
}

void TextWriter::write_record(const std::vector<std::string>& fields) { append_record(fields); }

void TextWriter::close() {
  if (file_ == nullptr) return;
  auto file = std::move(file_);
  file_ = nullptr;
  if (!buffer_.empty()) file->write(buffer_);
  buffer_.clear();
  file->close();
}

}  // namespace docbase
