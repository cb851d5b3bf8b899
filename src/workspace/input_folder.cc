/*
 * Splits the entries of txt_in into the texts a run takes and those it leaves out, each with one
 * reason, and makes listings through InputFolderView agree with that split. read_input_folder
 * joins the two lists of the file system below, sorts them together and tests each entry in turn.
 * The view keeps no copy: each listing of txt_in reads the folder again, so it follows changes on
 * disk.
 */
#include "workspace/input_folder.h"

#include <algorithm>
#include <unordered_map>

#include "run/command_interpreter.h"
#include "platform/posix_env.h"
#include "run/file_names.h"

namespace docbase {

InputFolder read_input_folder(FileSystem& fs) {
  InputFolder folder;
  std::vector<DirEntry> listed;
  std::vector<LeftOutEntry> hidden;
  folder.status = fs.list(names::kInputFolder, &listed);
  if (folder.status != FsStatus::ok) return folder;
  fs.list_left_out(names::kInputFolder, &hidden);

  // Every entry in listing order, so that of names equal ignoring case the
  // first is the one listed.
  struct Entry {
    DirEntry entry;
    // Tells which list the entry came from: false for one that list_left_out gave.
    bool windows_name = true;
  };
  std::vector<Entry> entries;
  for (DirEntry& entry : listed) entries.push_back({std::move(entry), true});
  for (LeftOutEntry& entry : hidden) {
    DirEntry named;
    named.name = std::move(entry.name);
    named.is_dir = entry.is_dir;
    named.regular = entry.regular;
    entries.push_back({std::move(named), false});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return listing_less(a.entry.name, b.entry.name);
  });

  // From the name folded in ASCII case to the name as listed. After CASENAME.TXT is entered,
  // CaseName.txt finds its key taken and gets CASENAME.TXT as its twin.
  std::unordered_map<std::string, std::string> first_by_fold;
  for (Entry& e : entries) {
    LeftOutText out;
    bool kept = false;
    // The first reason that applies is the one given. Only a name that passes the first three
    // tests is entered in first_by_fold, so a folder ok.txt never makes a file of that name a
    // twin.
    if (!e.entry.regular) {
      out.reason = LeftOutReason::not_regular;
    } else if (!e.windows_name) {
      out.reason = LeftOutReason::windows_name;
    } else if (e.entry.name.size() > kMaxInputNameBytes) {
      out.reason = LeftOutReason::too_long;
    } else {
      const auto [first, inserted] = first_by_fold.emplace(fold_ascii(e.entry.name), e.entry.name);
      kept = inserted;
      // Set for a kept entry as well, whose out is then dropped unused.
      out.reason = LeftOutReason::case_twin;
      if (!inserted) out.twin = first->second;
    }
    if (kept) {
      folder.texts.push_back(std::move(e.entry));
    } else {
      out.name = std::move(e.entry.name);
      out.is_dir = e.entry.is_dir;
      out.regular = e.entry.regular;
      folder.left_out.push_back(std::move(out));
    }
  }
  return folder;
}

bool InputFolderView::is_input_folder(std::string_view folder) {
  // Comparing folded host paths lets TXT_IN or an absolute path to the folder count as txt_in.
  return fold_ascii(target().host_path(folder)) ==
         fold_ascii(target().host_path(names::kInputFolder));
}

FsStatus InputFolderView::list(std::string_view folder, std::vector<DirEntry>* entries) {
  if (!is_input_folder(folder)) return target().list(folder, entries);
  // Reads from the target, not from the view, whose list would call itself again. If the read
  // fails, the caller gets the status and an empty list.
  InputFolder input = read_input_folder(target());
  *entries = std::move(input.texts);
  return input.status;
}

FsStatus InputFolderView::list_left_out(std::string_view folder,
                                        std::vector<LeftOutEntry>* entries) {
  if (!is_input_folder(folder)) return target().list_left_out(folder, entries);
  InputFolder input = read_input_folder(target());
  // What the caller's vector held is replaced, not added to.
  entries->clear();
  for (LeftOutText& text : input.left_out) {
    entries->push_back(LeftOutEntry{std::move(text.name), text.is_dir, text.regular});
  }
  return input.status;
}

}  // namespace docbase
