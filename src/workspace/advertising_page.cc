// The maker's advertising page, page number 1 of every document base.
#include <string>

#include "run/file_names.h"
#include "run/text_files.h"
#include "workspace/workspace.h"

namespace docbase {

// Writes the page line by line in the working directory, then has the shell copy it into the page
// folder. A file that cannot be created throws WriteFailure, which passes through to the caller
// before any copy is made.
void write_advertising_page(RunContext& ctx) {
  TextWriter page(ctx.fs, names::kAdvertisingPage);
  page.write_line("<html>");
  page.write_line("<head>");
  // The charset named here is the run's code page, so a browser decodes the page by that setting.
  page.write_line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
                  ctx.code_page + "\">");
  page.write_line("<title>advertising message</title>");
  page.write_line("</head>");
  page.write_line("<body>");
  page.write_line("<br>");
  page.write_line("<br> <b> PROMOTE YOUR BRAND WITH OUR PROGRAMS </b>");
  page.write_line("<br>");
  // Adjacent literals join into one line of the file; the blank that ends the first piece keeps
  // the words apart.
  page.write_line(
      "<br> Our programs are intended for companis who want to consolidate their brand "
      "through free distribution of the programs.");
  page.write_line(
      "<br> Advertising messages and search links in the programs are tailored to each "
      "customer individually.");
  page.write_line("<br>");
  page.write_line("<br> PLACEMENT OF ADVERTISING MESSAGES");
  page.write_line(
      "<br> The programs read advertising messages from the web address specified by the "
      "buyer when ordering.");
  page.write_line(
      "<br> Advertisement messages are placed in the all-words index and other output "
      "files.");
  page.write_line("<br>");
  page.write_line("<br> GOOGLE SEARCH PHRASES");
  page.write_line(
      "<br> The programs generate Google search strings for all words in the all-words "
      "index and target the web address specified by the buyer when ordering.");
  page.write_line("<br>");
  page.write_line(
      "<br> Remember: the all-words index file is accessible while reading output file, "
      "just by double-clicking on any word.");
  page.write_line("<br> More info at:");
  // The address goes in as it stands, as target and as visible text, so it must come without a
  // scheme of its own.
  page.write_line("<br> <a href=\"http://" + ctx.info_address + "\">http://" +
                  ctx.info_address + "</a>");
  page.write_line("</body>");
  page.write_line("<br>");
  page.write_line("<br>");
  page.write_line("</html>");
  // The copy reads the file by name while the writer is still in scope, so the text must be
  // written out here and not left to the destructor.
  page.close();

  // Overwrites a source page of the same name.
  ctx.shell.copy(names::kAdvertisingPage, names::in_folder(names::kPageFolder, names::kAdvertisingPage),
                 Redirect::to(names::kNull));
}

}  // namespace docbase
