// Every file and folder the program names in its working directory, in one
// place: the folders, the listings and scratch files the dialogue, the
// workspace and the clean-up read back, and the pages of the document base.
#pragma once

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

}  // namespace docbase::names
