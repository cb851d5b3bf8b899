// The line reader and writer.
//
// Any bytes, read line by line, give the lines that the line-end rules give
// (LF, CR LF, or a CR not followed by LF; a last line without a line end
// still counts), however the file arrives in pieces, and again after a
// rewind; so do both passes of the two-pass reader, whatever the size of
// its pieces and of the lines it keeps. Those lines written back end in
// CR LF and read back equal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "fuzz/ways_to_read.h"
#include "run/line_pieces.h"
#include "run/text_files.h"

namespace docbase::fuzz {
namespace {

std::vector<std::string> lines_by_the_rules(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> read_all_lines(TextReader& reader, std::size_t most) {
  std::vector<std::string> lines;
  while (!reader.at_end()) {
    lines.push_back(reader.read_line());
    require(lines.back().find_first_of("\r\n") == std::string::npos, "a line holds no line end");
    require(lines.size() <= most, "every line read takes at least one byte");
  }
  return lines;
}

}  // namespace
}  // namespace docbase::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace docbase;
  using namespace docbase::fuzz;
  const std::string data(reinterpret_cast<const char*>(bytes), size);
  const std::vector<std::string> expected = lines_by_the_rules(data);

  for (const ReadPieces pieces : ways_to_read(data)) {
    MemoryFileSystem fs;
    fs.pieces = pieces;
    fs.put_file("l.txt", data);
    TextReader reader(fs, "l.txt");
    require(read_all_lines(reader, data.size()) == expected,
            "lines read are the lines of the rules");
    reader.rewind();
    require(read_all_lines(reader, data.size()) == expected, "a rewind reads the same lines again");

    const std::size_t piece = 1 + (data.empty() ? 0 : static_cast<unsigned char>(data[0]) % 9);
    TwoPassReader twice(fs, "l.txt", piece, piece * 2);
    std::vector<std::string> looked, used;
    std::string_view part;
    while (twice.next_line()) {
      looked.emplace_back();
      while (twice.look(&part)) looked.back() += part;
      require(twice.length() == looked.back().size(), "the length is the line's");
      used.emplace_back();
      while (twice.use(&part)) used.back() += part;
    }
    require(looked == expected && used == expected, "both passes give the lines of the rules");

    {
      TextWriter out(fs, "w.txt");
      for (const std::string& line : expected) out.write_line(line);
    }
    std::string written;
    for (const std::string& line : expected) written += line + "\r\n";
    require(fs.bytes_of("w.txt") == written, "every line written ends in CR LF");
    TextReader again(fs, "w.txt");
    require(read_all_lines(again, written.size()) == expected, "lines written read back equal");
  }
  return 0;
}
