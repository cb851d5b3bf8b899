// The safe-name rule for any listed name.
//
// A name without ".txt" is only trimmed. Otherwise the safe name is the
// trimmed base with every byte but an ASCII letter or digit made "_", with
// "file_" in front when it could pass for a numbered page (or, lower-cased,
// is "f_promote", the advertising page's source) and only then, followed by
// the rest of the name from ".txt" on, unchanged. A safe name is its own
// safe name (the second renaming pass leaves it alone), and its source page
// is named after exactly that base.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "run/file_names.h"
#include "run/strings.h"
#include "workspace/safe_names.h"

namespace {

bool safe_byte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace docbase;
  using docbase::fuzz::require;
  const std::string_view listed(reinterpret_cast<const char*>(bytes), size);
  const std::string name = trim(listed);
  const std::string safe = safe_name(listed);
  const std::int64_t p = find(1, lower(name), ".txt");
  if (p == 0) {
    require(safe == name, "a name without .txt is only trimmed");
    require(names::source_page(listed).empty(), "a name without .txt has no source page");
    return 0;
  }

  const std::int64_t q = find(1, lower(safe), ".txt");
  require(q >= 1, "a safe name keeps its .txt");
  const std::string base = left(safe, q - 1);
  for (unsigned char c : base)
    require(safe_byte(c), "a safe base holds only letters, digits and _");
  require(mid(safe, q) == mid(name, p), "the rest from .txt on is kept unchanged");
  std::string expected_base = trim(left(name, p - 1));
  for (char& c : expected_base) {
    if (!safe_byte(static_cast<unsigned char>(c))) c = '_';
  }
  require(base == expected_base || base == "file_" + expected_base,
          "the safe base is the trimmed base made safe, perhaps after file_");
  const std::string lowered_base = lower(base);
  require(!lowered_base.starts_with("page_") && lowered_base != "page",
          "no safe name can pass for a numbered page");
  // "f_promote" is the name the advertising page's source takes.
  const std::string lowered_expected = lower(expected_base);
  const bool numbered_page_like =
      lowered_expected.starts_with("page_") || lowered_expected == "page";
  require(!numbered_page_like || base != expected_base,
          "file_ is put in front of a base that could pass for a numbered page");
  require(base == expected_base || numbered_page_like || lowered_expected == "f_promote",
          "file_ is put in front only of a base that could take a name of the program's own");

  require(safe_name(safe) == safe, "a safe name is its own safe name");
  require(names::source_page(safe) == "htm_wrk\\" + base + ".htm",
          "the source page is named after the safe base");
  require(names::source_page(listed) == "htm_wrk\\" + left(name, p) + "htm",
          "the source page of a listed name is its trimmed name up to the dot of .txt");
  return 0;
}
