// How the command interpreter lists a folder: which names a wildcard
// pattern matches, their order, and the lines of a full listing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace docbase {

// True when name matches a wildcard pattern: "*" any run of bytes, "?" one
// byte, ASCII case ignored; "*.*" matches every name, "*." names without a dot.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The listing order of dir: byte order after folding ASCII letters to lower
// case; equal folded names in raw byte order. The sort command collates lines
// the same way.
bool listing_less(std::string_view a, std::string_view b);

struct ListingLess {
  bool operator()(std::string_view a, std::string_view b) const { return listing_less(a, b); }
};

// A pattern split at its last separator into the folder and the name
// pattern in it.
struct PatternParts {
  std::string folder;
  std::string name;
};
PatternParts split_pattern(std::string_view pattern);
// The same, where a pattern that names a folder, or ends in a separator,
// stands for everything in the folder.
PatternParts resolve_pattern(FileSystem& fs, std::string_view pattern);

bool has_wildcards(std::string_view s);
// folder + "\" + name; the name alone in the working directory ("").
std::string join_path(std::string_view folder, std::string_view name);

// The entries a pattern names, in listing order.
struct Matches {
  FsStatus status = FsStatus::ok;
  std::string folder;
  std::string name_pattern;
  std::vector<DirEntry> entries;
};
Matches find_matches(FileSystem& fs, std::string_view pattern, bool files_only);

// Sorts entries into listing order.
void sort_listing(std::vector<DirEntry>* entries);

// A line of a full listing: "MM/DD/YYYY  HH:MM AM", then "<DIR>" or the
// size with thousands separators, then the name.
std::string listing_line(const DirEntry& entry);
// The two summary lines: the files with their bytes, the folders.
std::string files_summary_line(std::uint64_t files, std::uint64_t bytes);
std::string folders_summary_line(std::uint64_t folders);
// The folder's own "." and ".." appear for the patterns that match every
// extension-less name ("*", "*.*", "*.").
bool lists_dot_entries(std::string_view name_pattern);

// text right-aligned in width bytes, padded with blanks on its left.
std::string right_aligned(std::string_view text, std::size_t width);

}  // namespace docbase
