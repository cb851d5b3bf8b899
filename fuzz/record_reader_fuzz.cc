// The quoted-field reader and the record writer of the reference's
// file-based stages, the oracle of the differential test.
//
// Any bytes, read field by field, give the fields that the field rules give
// when applied to the whole text at once, however the file arrives in
// pieces, and no field is longer than the limit. Records made from the
// input, written and read back, are equal to what was written while their
// fields are within the limit; a longer field is cut at the limit. The typed
// destination address takes the same first field as the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "fuzz/ways_to_read.h"
#include "reference/index/record_files.h"
#include "run/dialogue.h"
#include "run/text_files.h"

namespace docbase::fuzz {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The field rules applied to the whole text: every field read until the
// text is used up.
std::vector<std::string> fields_by_the_rules(std::string_view text) {
  std::vector<std::string> fields;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && blank(text[i])) ++i;
    const bool quoted = i < n && text[i] == '"';
    if (quoted) ++i;
    const char stop = quoted ? '"' : ',';
    std::size_t j = i;
    while (j < n && text[j] != stop && text[j] != '\r' && text[j] != '\n') ++j;
    if (j - i > kFieldMax) {
      // Cut; the rest starts the next field.
      fields.emplace_back(text.substr(i, kFieldMax));
      i += kFieldMax;
      continue;
    }
    fields.emplace_back(text.substr(i, j - i));
    i = j;
    if (quoted && i < n && text[i] == '"') ++i;
    while (i < n && blank(text[i])) ++i;
    if (i < n && (text[i] == ',' || text[i] == '\n')) {
      ++i;
    } else if (i < n && text[i] == '\r') {
      ++i;
      if (i < n && text[i] == '\n') ++i;
    }
  }
  return fields;
}

std::vector<std::string> read_all_fields(MemoryFileSystem& fs, const std::string& path) {
  const std::size_t size = fs.bytes_of(path).value_or("").size();
  reference::RecordReader reader(fs, path);
  std::vector<std::string> fields;
  while (!reader.at_end()) {
    fields.push_back(reader.read_field());
    require(fields.back().size() <= kFieldMax, "no field is longer than the limit");
    require(fields.size() <= size, "every field read takes at least one byte");
  }
  return fields;
}

// Records made from the input: lines are records, tabs part fields, and
// neither a quote nor a line end is left inside a field, as the writers
// never put one there. A field starting with "*" is stretched to a length
// around the limit (its second byte picks it), repeating its other bytes.
std::vector<std::vector<std::string>> records_from(std::string_view text) {
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      records.emplace_back(1);
    } else if (c == '\t') {
      records.back().emplace_back();
    } else if (c != '"' && c != '\r') {
      records.back().back() += c;
    }
  }
  for (auto& record : records) {
    for (std::string& field : record) {
      if (field.size() < 3 || field[0] != '*') continue;
      const std::size_t length = kFieldMax - 4 + static_cast<unsigned char>(field[1]) % 8;
      const std::string pattern = field.substr(2);
      field.clear();
      while (field.size() < length) field += pattern;
      field.resize(length);
    }
  }
  return records;
}

void check_round_trip(std::string_view data, ReadPieces pieces) {
  MemoryFileSystem fs;
  fs.pieces = pieces;
  const auto records = records_from(data);
  {
    TextWriter out(fs, "r.txt");
    for (const auto& record : records) reference::write_record(out, record);
  }
  reference::RecordReader in(fs, "r.txt");
  for (const auto& record : records) {
    std::size_t k = 0;
    while (k < record.size() && record[k].size() <= kFieldMax) ++k;
    if (k == record.size()) {
      require(in.read_record(record.size()) == record, "a record written and read back is equal");
      continue;
    }
    // The fields before a longer one read back, the longer one cut; the
    // rest of the file is read shifted.
    for (std::size_t f = 0; f < k; ++f)
      require(in.read_field() == record[f], "field before a long one");
    require(in.read_field() == record[k].substr(0, kFieldMax),
            "a longer field is cut at the limit");
    return;
  }
  require(in.at_end(), "nothing is left after the last record");
}

}  // namespace
}  // namespace docbase::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace docbase;
  using namespace docbase::fuzz;
  const std::string data(reinterpret_cast<const char*>(bytes), size);

  const std::vector<std::string> expected = fields_by_the_rules(data);
  const std::vector<ReadPieces> ways = ways_to_read(data);
  for (const ReadPieces pieces : ways) {
    MemoryFileSystem fs;
    fs.pieces = pieces;
    fs.put_file("f.txt", data);
    require(read_all_fields(fs, "f.txt") == expected, "fields read are the fields of the rules");
  }

  const std::string first_line = data.substr(0, data.find_first_of("\r\n"));
  const auto first = fields_by_the_rules(first_line);
  require(first_field(first_line) == (first.empty() ? std::string() : first.front()),
          "the destination address is the first field of its line");

  check_round_trip(data, ways.front());
  check_round_trip(data, ways.back());
  return 0;
}
