// Who a run is and where its web searches lead: the names the dialogue
// settles from the program's own and the address the user gives. The
// key-word index and search pages read them.
#pragma once

#include <string>

namespace docbase {

struct RunIdentity {
  // The executable's name, made from the module name fixed by the build.
  std::string program_name;
  // The web site in the program's name ("www.", "http://" or "https://"
  // and the rest): every web search may be restricted to it.
  std::string target_site;
  // A second site the search pages offer searches in; empty for none.
  std::string destination_address;
};

}  // namespace docbase
