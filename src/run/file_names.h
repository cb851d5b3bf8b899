// Every file and folder the program names in its working directory, made
// and recognised in one place: the folders and the patterns that list
// them, the listings and scratch files the stages read back, the working
// pages, the pages of the document base and the temporary files.
//
// Paths keep the Windows form: a folder, a backslash, a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace docbase::names {

// Folders.
inline const std::string kInputFolder = "txt_in";
inline const std::string kTextCopyFolder = "txt_wrk";
inline const std::string kSourcePageFolder = "htm_wrk";
inline const std::string kPageFolder = "htm_in";
inline const std::string kOutputFolder = "htm_out";
inline const std::string kRecordFolder = "wrd_24";

// folder + "\" + name; with an empty name, the folder as a copy's target.
std::string in_folder(std::string_view folder, std::string_view name);

// The extensions of texts and pages, and the patterns the stages list.
inline const std::string kTextExtension = ".txt";
inline const std::string kPageExtension = ".htm";
inline const std::string kTextFiles = "*.txt";
inline const std::string kPageFiles = "*.htm";
inline const std::string kPageLikeFiles = "*.htm*";  // .htm, .html and the like
inline const std::string kListFiles = "*.list";
inline const std::string kAllFiles = "*.*";
inline const std::string kNoExtension = "*.";  // the folders, among others
inline const std::string kNumberedPageFiles = "page_*.htm";
inline const std::string kToolCheckFiles = "check_*.txt";

// Listings and scratch files.
inline const std::string kListing = "dir_01.txt";          // the last listing read back
inline const std::string kPageListing = "dir_02.txt";      // the numbered pages
inline const std::string kSortedPageListing = "dir_03.txt";
inline const std::string kDirectoryListing = "dir_cur.txt";  // full listing, working directory
inline const std::string kNull = "out_null.list";          // output nobody reads
inline const std::string kToolNull = "out_null.txt";
inline const std::string kToolListing = "check_01.txt";
inline const std::string kToolMatches = "check_02.txt";
inline const std::string kParameterTable = "publisher_para.txt";
inline const std::string kInputListing = "txt_file.txt";
inline const std::string kInputCopyListing = "txt_file.list";
inline const std::string kTextCopyListing = "txt_wrk.list";
inline const std::string kKeySelect = "key.select.txt";    // the working directory's path
// A listing written into a folder, so that the deletion of the folder's
// files that follows finds something to delete.
std::string emptying_listing(std::string_view folder);

// The program's own temporary files: "docbase_" and a number, then ":tmp".
// The colon keeps them out of every listing, so that only their owner, or
// the next run's leftover removal, ever sees them.
std::string temporary_file(std::uint64_t number);
bool is_temporary_file(std::string_view name);

// Pages of the document base.
inline const std::string kAdvertisingPage = "f_promote.htm";
inline const std::string kContentList = "files_list.htm";
inline const std::string kHomeIndex = "index.htm";
// "i_" + G + ".htm" and "s_" + G + ".htm", G in decimal.
std::string keyword_index_page(std::int64_t group);
std::string search_page(std::int64_t group);

// Numbered pages: "page_", the page number zero-padded to a width, ".htm"
// (its digits alone when it is wider). The advertising page is number 1.
std::string numbered_page(std::int64_t number, std::size_t width);
// The width of the page numbers of count pages: 2 digits up to 10 pages,
// one more for each further power of ten, at most 8; none below 2 pages.
std::size_t page_number_width(std::int64_t count);
// True when name, lower-cased, is "page_", one or more digits and ".htm": a
// numbered page, and nothing else that page_*.htm would match.
bool is_numbered_page(std::string_view name);
// The length of the numbered page name (as written, in small letters) that
// starts at text[at]; 0 when none does.
std::size_t numbered_page_at(std::string_view text, std::size_t at);
// Where a numbered page name may start in text from at on: the next
// "page_"; npos when there is none.
std::size_t next_numbered_page_start(std::string_view text, std::size_t at);

// The name of a page up to its extension: its stem ("a.htm" gives "a").
std::string page_stem(std::string_view page);
// The word-source page of a source page, and the annotated copy of a
// numbered page, by their stems: stem + "_01.htm", stem + "_02.htm".
std::string word_source_page(std::string_view stem);
std::string annotated_copy(std::string_view stem);
// The source page of a listed text: htm_wrk\ and the text's name, trimmed,
// up to its extension (found ignoring case), then ".htm". Empty when the
// name has no text extension.
std::string source_page(std::string_view text_name);
// The position (1-based) of the text extension in name, ignoring case; 0
// when it has none.
std::int64_t text_extension_position(std::string_view name);

// The file of group g's record list in the record folder.
std::string group_record_file(std::int64_t group);

}  // namespace docbase::names
