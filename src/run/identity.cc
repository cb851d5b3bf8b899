// The program's name and the web site its searches are restricted to, both
// derived from the module name fixed by the build.
#include <string>

#include "run/dialogue.h"
#include "run/prompts.h"
#include "run/strings.h"

namespace docbase {

namespace {

// Example names shown when the program's name serves no web site.
constexpr std::string_view kExampleWww = "www.example.com.exe";
constexpr std::string_view kExampleHttp = "http.example.com.exe";
constexpr std::string_view kExampleHttps = "https.example.com.exe";

// What is left of s after cutting it behind the first occurrence of prefix
// for as long as it holds one.
std::string after_every(std::string_view s, std::string_view prefix) {
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(prefix, start);
    if (at == std::string_view::npos) break;
    start = at + prefix.size();
  }
  return std::string(s.substr(start));
}

[[noreturn]] void show_renaming_screen(RunContext& ctx) {
  Screen& screen = ctx.screen;
  screen.line();
  screen.rule(28);
  screen.line(
      "The program creates Google search queries that point to (your) website, which is "
      "summarized in the program name.");
  screen.line(
      "Therefore, you must rename the program according to the name of (your) website, but "
      "the condition is that the");
  screen.line("new program name begins with www...(like " + std::string(kExampleWww) +
              "), http...(like " + std::string(kExampleHttp) + ", or https...(like " +
              std::string(kExampleHttps) + ")");
  screen.line("BE CAREFUL AND COPY AND RENAME THE PROGRAM ACCORDING TO THE INSTRUCTIONS!");
  screen.rule(28);
  screen.line();
  stop_prompt(ctx);
}

}  // namespace

std::string derive_program_name(std::string_view module_name) {
  return left(module_name, static_cast<std::int64_t>(module_name.size()) - 3) + "exe";
}

std::string derive_target_site(std::string_view program_name) {
  // The trimmed length decides how much is cut, but the cut is made on the
  // name as it is.
  auto n = static_cast<std::int64_t>(trim(program_name).size());
  std::string s = lower(left(program_name, n - 4));
  if (contains(s, "www.")) return "www." + after_every(s, "www.");
  if (contains(s, "http.")) return "http://" + after_every(s, "http.");
  if (contains(s, "https.")) return "https://" + after_every(s, "https.");
  return {};
}

RunIdentity show_program_identity(RunContext& ctx) {
  RunIdentity identity;
  ctx.screen.line(ctx.builtin_module_name);
  ctx.screen.line();
  identity.program_name = derive_program_name(ctx.builtin_module_name);
  ctx.screen.line(ctx.invoked_path);
  identity.target_site = derive_target_site(identity.program_name);
  if (identity.target_site.empty()) show_renaming_screen(ctx);
  ctx.screen.line(identity.target_site);
  ctx.screen.line();
  return identity;
}

void print_invoked_path(RunContext& ctx) { ctx.screen.line(ctx.invoked_path); }

}  // namespace docbase
