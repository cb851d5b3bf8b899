// Occurrence files: for each word id of the group records, id + ".txt"
// holds the lines of wrd_03.txt that contain the id anywhere, as the
// interpreter's string search writes them. A word whose text holds another
// word's id thus adds its lines to that word's file, and a word whose text
// holds a page name names that page in its lines. The annotation reads the
// files back, once for each word and page it asks about.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace docbase::reference {

using WordIdSet = std::set<std::string, std::less<>>;

std::string occurrence_file(std::string_view word_id);

// The ids of the set that occur in line, each once. Word ids are "id" and
// eight or more digits, so each one in a line starts at an "id" there and
// takes eight or more of the digits that follow it.
void word_ids_in(std::string_view line, const WordIdSet& ids, std::vector<std::string>* found);

// The occurrence file of every id of the set, from one pass over wrd_03.txt;
// an id that no line holds gets an empty file, as the search leaves it.
void write_occurrence_files(FileSystem& fs, const WordIdSet& ids);

// The next page for an occurrence on page: reading the file's records in
// order, look for a record of the page, skip the run of records of the page
// it starts, and take the page of the record after the run when it is
// greater (byte order); otherwise look for the next run, up to the end of
// the file. Empty when no run qualifies.
std::string next_page_after(FileSystem& fs, std::string_view word_id, std::string_view page);

// The number of lines up to the end of the first run of lines that contain
// the page name anywhere: the last occurrence of the word on the page. The
// number of lines of the file when no line contains it; 0 without the file.
std::int64_t last_occurrence_on_page(FileSystem& fs, std::string_view word_id,
                                     std::string_view page);

}  // namespace docbase::reference
