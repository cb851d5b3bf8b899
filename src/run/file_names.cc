/*
 * Builds names by joining strings and recognises them by comparing characters, without touching a
 * file system. Numbered pages have the strictest pattern: is_numbered_page lower-cases a whole
 * name and hands it to numbered_page_at, which also serves searches inside longer texts. Those
 * searches count offsets from 0, while the stem and text extension functions count positions from
 * 1 and take 0 as absent.
 */
#include "run/file_names.h"

#include "run/strings.h"

namespace docbase::names {

namespace {

constexpr std::string_view kTemporarySuffix = ":tmp";
constexpr std::string_view kNumberedPrefix = "page_";
constexpr std::size_t kMaxPageNumberWidth = 8;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string in_folder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path += '\\';
  path += name;
  return path;
}

std::string emptying_listing(std::string_view folder) { return in_folder(folder, "f_01.txt"); }

std::string temporary_file(std::uint64_t number) {
  return "docbase_" + std::to_string(number) + std::string(kTemporarySuffix);
}

bool is_temporary_file(std::string_view name) { return name.ends_with(kTemporarySuffix); }

std::string keyword_index_page(std::int64_t group) {
  return "i_" + to_text(group) + kPageExtension;
}

std::string search_page(std::int64_t group) { return "s_" + to_text(group) + kPageExtension; }

std::string numbered_page(std::int64_t number, std::size_t width) {
  return std::string(kNumberedPrefix) + pad_left(number, static_cast<int>(width), '0') +
         kPageExtension;
}

std::size_t page_number_width(std::int64_t count) {
  if (count < 2) return 0;
  std::size_t width = 2;
  // limit is the largest count the current width serves: 10 pages keep width 2, 11 to 100 take 3,
  // 101 take 4. The cap on width also stops limit at 10,000,000, so it cannot overflow.
  std::int64_t limit = 10;
  while (count > limit && width < kMaxPageNumberWidth) {
    limit *= 10;
    ++width;
  }
  return width;
}

bool is_numbered_page(std::string_view name) {
  const std::string folded = lower(name);
  // An empty name has size 0, which equals the 0 returned for no match, so it has to be ruled out
  // separately.
  return numbered_page_at(folded, 0) == folded.size() && !folded.empty();
}

std::size_t numbered_page_at(std::string_view text, std::size_t at) {
  // at may equal text.size(), but substr throws beyond it.
  if (text.substr(at, kNumberedPrefix.size()) != kNumberedPrefix) return 0;
  std::size_t end = at + kNumberedPrefix.size();
  while (end < text.size() && is_digit(text[end])) ++end;
  if (end == at + kNumberedPrefix.size()) return 0;
  // Only the four characters after the digits are compared, so "page_3.html" gives 10, the length
  // of "page_3.htm".
  if (text.substr(end, kPageExtension.size()) != kPageExtension) return 0;
  return end + kPageExtension.size() - at;
}

std::size_t next_numbered_page_start(std::string_view text, std::size_t at) {
  return text.find(kNumberedPrefix, at);
}

std::string page_stem(std::string_view page) {
  const std::int64_t p = find(1, page, kPageExtension);
  // Without the extension p is 0 and the length passed is -1, which leaves the name whole: "noext"
  // stays "noext".
  return mid(page, 1, p - 1);
}

std::string word_source_page(std::string_view stem) {
  return std::string(stem) + "_01" + kPageExtension;
}

std::string annotated_copy(std::string_view stem) {
  return std::string(stem) + "_02" + kPageExtension;
}

std::int64_t text_extension_position(std::string_view name) {
  return find(1, lower(name), kTextExtension);
}

std::string source_page(std::string_view text_name) {
  // Trimming comes first because p is used to cut this same string: "Notes.TXT" has p = 6, keeps 5
  // characters and gives "htm_wrk\Notes.htm".
  const std::string name = trim(text_name);
  const std::int64_t p = text_extension_position(name);
  if (p == 0) return {};
  return in_folder(kSourcePageFolder, left(name, p - 1) + kPageExtension);
}

std::string group_record_file(std::int64_t group) {
  return in_folder(kRecordFolder, kRecordFolder + "_" + to_text(group) + kTextExtension);
}

}  // namespace docbase::names
