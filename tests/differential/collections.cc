/*
 * Makes random document collections, each determined by a seed and a collection number.
 * make_collection starts one generator from the two, chooses how many texts there are and what
 * they are called, and has a Writer fill them. The Writer first settles a small vocabulary for the
 * whole collection, then builds words into lines and joins the lines into a text with varying line
 * ends. All choices come from the same generator, so adding, removing or moving a single draw
 * changes everything drawn after it. Percentages in the branches are cumulative: a bound minus the
 * one before it is the share of that case.
 */
#include "differential/collections.h"

#include <cstdio>
#include <set>

namespace docbase::differential {

namespace {

// splitmix64: the same numbers everywhere, unlike the standard library's
// distributions.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed odd step, and the shifts and multiplications only mix a copy of
  // it. The arithmetic is unsigned, so overflow wraps in a defined way.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // from to to, both included.
  int between(int from, int to) { return from + below(to - from + 1); }
  // Since below(100) gives 0 to 99, a percent of 0 is never true and 100 is always true. One
  // number is drawn in either case.
  bool chance(int percent) { return below(100) < percent; }
  // The list must not be empty, as its size becomes the divisor in below. The result is a copy
  // because many callers pass a braced list that is gone when the statement ends.
  std::string pick(const std::vector<std::string>& items) {
    return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
  }

 private:
  std::uint64_t state_;
};

// The width is a minimum: padded(7, 8) gives "00000007", while padded(123, 2) gives "123" and is
// not cut.
std::string padded(int number, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*d", digits, number);
  return text;
}

// These words may hold only the small letters a to z, because vocabulary_word makes capitals by
// plain arithmetic on the letters. There must also be at least as many of them as the largest
// vocabulary asked for, now 25, or the Writer's constructor would never finish.
const std::vector<std::string> kWords = {
    "river",   "stone",    "light",      "harbour", "lantern", "keeper",   "bread",  "flour",
    "yeast",   "oven",     "chain",      "wheel",   "spoke",   "valve",    "north",  "south",
    "winter",  "morning",  "evening",    "cat",     "dog",     "owl",      "fox",    "ash",
    "the",     "and",      "with",       "from",    "about",   "document", "index",  "page",
    "search",  "content",  "navigation", "word",    "words",   "link",     "title",  "head",
    "body",    "pre",      "href",       "span",    "script",  "style",    "nbsp",   "idle",
    "ideal",   "identity", "pages",      "htm",     "html",    "promote",  "brand",  "free"};

// No entry has more than two characters, but one of them takes more than one byte in UTF-8, so
// counting bytes and counting characters give different lengths.
const std::vector<std::string> kShortWords = {"a", "I", "of", "to", "x", "ab", "Zz", "é", "--"};

const std::vector<std::string> kAdvertisingWords = {
    "PROMOTE",  "YOUR",     "BRAND",       "programs", "companis",  "advertising", "messages",
    "Google",   "GOOGLE",   "SEARCH",      "PHRASES",  "all-words", "index",       "buyer",
    "ordering", "Remember:", "double-clicking", "http://www.example.org", "message", "info"};

// Several entries are pairs that differ only in the case of letters outside ASCII, which
// lower-casing limited to ASCII does not bring together. Others have characters of three or four
// bytes.
const std::vector<std::string> kUtf8Words = {
    "Ärger", "ärger", "naïve", "NAÏVE", "日本語", "straße", "STRASSE", "école", "ÉCOLE", "Ωμέγα",
    "ü",     "üü",    "€uro",  "x😀y",  "Ñandú"};

const std::vector<std::string> kNumbers = {"2001", "1999", "2000", "12345", "3.14", "1e4", "-2001",
                                           "007"};

// Tag names stand here both bare and inside brackets, so the same word occurs as plain text and as
// markup.
const std::vector<std::string> kSpecials = {
    "script", "/script", "style",  "style=",  "<script>", "</script>", "<style>", "</STYLE>",
    "&amp;",  "<pre>",   "</pre>", "</body>", "<html>",   "look_at:",  "href",    "&lt;b&gt;"};

// Produces the words, lines and texts of one collection. It keeps a reference to the caller's
// generator, which must outlive it, and shares its sequence with make_collection.
class Writer {
 public:
  Writer(Draw& draw, int vocabulary_size, int page_count, bool long_words)
      : draw_(draw), long_words_(long_words) {
    std::set<int> chosen;
    // The set drops numbers drawn twice, so the loop runs until enough different words are found.
    while (static_cast<int>(chosen.size()) < vocabulary_size) {
      chosen.insert(draw_.below(static_cast<int>(kWords.size())));
    }
    // The set hands out its numbers in ascending order, so the vocabulary follows the order of
    // kWords, not the order of the draws.
    for (int i : chosen) vocabulary_.push_back(kWords[static_cast<std::size_t>(i)]);
    // A few words naming pages of the collection come back on several
    // pages, the page they name among them.
    for (int i = draw_.between(1, 3); i > 0; --i) {
      // With page_count 4 the names run from page_01.htm to page_04.htm. Three in ten are wrapped
      // in letters, as in "xpage_03.htmy", so that the name stands inside a longer word. At least
      // one entry is made, which page_word relies on when it picks.
      const std::string name = "page_" + padded(draw_.between(1, page_count), 2) + ".htm";
      page_words_.push_back(draw_.chance(70) ? name : "x" + name + "y");
    }
  }

  // A word of the collection's vocabulary in one of its letter cases.
  std::string vocabulary_word() {
    std::string word = draw_.pick(vocabulary_);
    // Of the words, 70 percent stay small, 15 percent get a capital first letter, 10 percent are
    // all capitals, and the rest have each letter decided by its own draw.
    const int form = draw_.below(100);
    if (form < 70) return word;
    if (form < 85) {
      word[0] = static_cast<char>(word[0] - 'a' + 'A');
    } else if (form < 95) {
      for (char& c : word) c = static_cast<char>(c - 'a' + 'A');
    } else {
      for (char& c : word) {
        if (draw_.chance(50)) c = static_cast<char>(c - 'a' + 'A');
      }
    }
    return word;
  }

  // Ids are numbered by the sorted occurrence records, so the ids of the
  // collection's words lie anywhere below the number of its records.
  std::string id_word() {
    // Half of the ids lie below 40, where even a small collection may have records, and the others
    // spread up to 599. The cases below add near misses: a digit too few or too many, capitals,
    // letters around the id, or two ids without a gap.
    const std::string id = padded(draw_.chance(50) ? draw_.below(40) : draw_.below(600), 8);
    switch (draw_.below(8)) {
      case 0: return "x" + ("id" + id) + "y";
      case 1: return "ID" + id;
      case 2: return "id" + id.substr(1);           // seven digits
      case 3: return "id" + id + std::to_string(draw_.below(10));  // nine digits
      case 4: return vocabulary_word() + "id" + id;
      case 5: return "id" + id + "id" + padded(draw_.below(20), 8);
      default: return "id" + id;
    }
  }

  std::string page_word() {
    // Most page words come from the collection's own few names and so recur across texts. The rest
    // take a number from 1 to 8 without regard to the number of texts, so some name pages that do
    // not exist, and some vary the digits: 3 may appear as 3, 03 or 003.
    if (draw_.chance(60)) return draw_.pick(page_words_);
    const int n = draw_.between(1, 8);
    switch (draw_.below(8)) {
      case 0: return "x" + ("page_" + padded(n, 2)) + ".htmy";
      case 1: return "PAGE_" + padded(n, 2) + ".HTM";
      case 2: return "page_" + std::to_string(n) + ".htm";
      case 3: return "page_" + padded(n, 3) + ".htm";
      case 4: return "page_.htm";
      case 5: return vocabulary_word() + "page_" + padded(n, 2) + ".htm" + vocabulary_word();
      default: return "page_" + padded(n, 2) + ".htm";
    }
  }

  std::string quoted_word() {
    const std::string w = vocabulary_word();
    switch (draw_.below(9)) {
      case 0: return "\"" + w + "\"";
      case 1: return "\"" + w;
      case 2: return w + "\"";
      // The quote lands after the first letter, so "river" becomes r"iver.
      case 3: return w.substr(0, 1) + "\"" + w.substr(1);
      case 4: return "\"\"";
      case 5: return "\"\"\"";
      case 6: return "\"ab\"";
      case 7: return "\"abc\"";
      default: return "\"" + w + "\"" + w + "\"";
    }
  }

  std::string comma_word() {
    const std::string w = vocabulary_word();
    switch (draw_.below(6)) {
      case 0: return w + "," + vocabulary_word();
      case 1: return "," + w;
      case 2: return w + ",";
      case 3: return "a,b,c";
      case 4: return "\"" + w + "," + vocabulary_word() + "\"";
      default: return w + ",\"" + w;
    }
  }

  std::string nbsp_word() {
    const std::string w = vocabulary_word();
    switch (draw_.below(6)) {
      case 0: return w + "&nbsp;" + vocabulary_word();
      case 1: return "&nbsp;";
      case 2: return "&NBSP;" + w;
      case 3: return w + "&nbsp";
      case 4: return "&nbsp;&nbsp;";
      default: return "&nbsp;" + w;
    }
  }

  std::string tag_word() {
    const std::string w = vocabulary_word();
    switch (draw_.below(13)) {
      case 0: return "<b>" + w + "</b>";
      case 1: return "<i>";
      case 2: return "</i>";
      case 3: return "<br>";
      case 4: return w + "<b>" + vocabulary_word();
      case 5: return "<a name=\"" + w + "\">" + vocabulary_word() + "</a>";
      case 6: return "<span class=q>";
      case 7: return w + ">" + vocabulary_word();
      case 8: return "<!--";
      case 9: return "-->";
      case 10: return "<>";
      case 11: return w + "<" + vocabulary_word();
      default: return "<p>" + w;
    }
  }

  std::string href_word() {
    switch (draw_.below(11)) {
      case 0: return "<a href=\"x2001\">";
      case 1: return "<a href=\"x1999\">";
      case 2: return "href=2001";
      case 3: return "href= 1999";
      case 4: return "HREF=\"y2500\">";
      case 5: return "<a href =\"x3000\">";
      case 6: return "href=\"x1e4\"";
      case 7: return "href=\"x.5\"";
      case 8: return "href=\" 2000\"";
      case 9: return "<a href=\"page_0" + std::to_string(draw_.between(1, 4)) + ".htm\">";
      default: return "<a href=\"x" + std::to_string(draw_.between(1990, 2010)) + "\">";
    }
  }

  std::string long_word() {
    std::string word;
    // The bare length is 4094 to 4098 bytes; the quotes added to three in ten raise that to 4096
    // to 4100.
    const int length = draw_.between(4094, 4098);
    for (int i = 0; i < length; ++i) word += static_cast<char>('a' + draw_.below(26));
    if (draw_.chance(30)) word = "\"" + word + "\"";
    return word;
  }

  std::string token() {
    const int kind = draw_.below(1000);
    // The first 15 of the 1000 values mean a long word only when the collection allows it;
    // otherwise they fall through to the vocabulary words on the next line.
    if (long_words_ && kind < 15) return long_word();
    if (kind < 430) return vocabulary_word();
    if (kind < 510) return draw_.pick(kShortWords);
    if (kind < 570) return id_word();
    if (kind < 620) return page_word();
    if (kind < 660) return quoted_word();
    if (kind < 690) return comma_word();
    if (kind < 720) return nbsp_word();
    if (kind < 770) return draw_.pick(kUtf8Words);
    if (kind < 830) return tag_word();
    if (kind < 860) return href_word();
    if (kind < 890) return draw_.pick(kNumbers);
    if (kind < 940) return draw_.pick(kAdvertisingWords);
    if (kind < 970) return draw_.pick(kSpecials);
    if (kind < 985) return vocabulary_word() + "\t" + vocabulary_word();
    // The two words are joined without a gap, which makes a new word such as "riverstone" that
    // holds others inside it.
    return vocabulary_word() + vocabulary_word();
  }

  std::string separator() {
    const int kind = draw_.below(100);
    if (kind < 80) return " ";
    if (kind < 88) return "  ";
    if (kind < 93) return "\t";
    if (kind < 97) return " \t";
    return "\r";  // a lone CR ends a line when the text is read
  }

  // A count of 0 is allowed and gives an empty line or one of blanks only; lines uses this for cut
  // tags that begin a line.
  std::string tokens(int count) {
    std::string line;
    if (draw_.chance(10)) line += draw_.chance(50) ? "  " : "\t";
    for (int i = 0; i < count; ++i) {
      if (i > 0) line += separator();
      line += token();
    }
    if (draw_.chance(8)) line += " ";
    return line;
  }

  std::string repeated_word(int count) {
    const bool same_case = draw_.chance(60);
    // Either this one spelling is repeated throughout, or every place draws afresh and may get
    // another word as well as another case.
    const std::string word = vocabulary_word();
    std::string line;
    for (int i = 0; i < count; ++i) {
      if (i > 0) line += " ";
      line += same_case ? word : vocabulary_word();
    }
    return line;
  }

  // The lines of one text; a kind may give several lines.
  std::vector<std::string> lines(int count) {
    std::vector<std::string> out;
    // The count is a lower limit. A script or style block adds up to five lines in one turn, so a
    // request for 1 may return 5.
    while (static_cast<int>(out.size()) < count) {
      const int kind = draw_.below(100);
      if (kind < 48) {
        out.push_back(tokens(draw_.between(1, 10)));
      } else if (kind < 55) {
        out.push_back(draw_.chance(50) ? "" : "   ");
      } else if (kind < 62) {
        out.push_back(tokens(draw_.between(29, 60)));  // more words than the search queries take
      } else if (kind < 65) {
        out.push_back(repeated_word(draw_.between(10, 120)));
      } else if (kind < 70) {
        out.push_back(draw_.pick({"<script>", "<script type=\"text/javascript\">", " <script>",
                                  "<SCRIPT>", "x <script>", "<  script>"}));
        for (int i = draw_.below(4); i > 0; --i) out.push_back(tokens(draw_.between(1, 5)));
        // In 15 of 100 cases no closing tag follows, so the block stays open over the lines that
        // come next or up to the end of the text.
        if (draw_.chance(85)) out.push_back(draw_.pick({"</script>", "</SCRIPT>", "x </script> y"}));
      } else if (kind < 75) {
        // One form in four only has style as an attribute of a paragraph, on a single line and
        // with no style block to close.
        const int form = draw_.below(4);
        if (form == 0) {
          out.push_back("<p style=\"color:red\">" + tokens(3) + "</p>");
        } else {
          out.push_back(draw_.pick({"<style>", "<STYLE type=x>", "< style>", "<style>" + tokens(2)}));
          for (int i = draw_.below(4); i > 0; --i) out.push_back(tokens(draw_.between(1, 5)));
          if (draw_.chance(85)) out.push_back(draw_.pick({"</style>", "</STYLE>", "a </Style> b"}));
        }
      } else if (kind < 80) {
        // A tag that a line end cuts, closed on the next line or later.
        out.push_back(tokens(draw_.between(0, 4)) + " " +
                      draw_.pick({"<span class=", "<a", "<", "<b", "<a href=\"x"}));
        // Sometimes a whole line of words comes between the two halves, so the open tag then spans
        // three lines instead of two.
        if (draw_.chance(30)) out.push_back(tokens(draw_.between(1, 3)));
        out.push_back(draw_.pick({"\"q\">", ">", "2001\">", "x>", "title=\"t\">"}) +
                      tokens(draw_.between(1, 5)));
      } else if (kind < 86) {
        out.push_back(tokens(draw_.between(0, 4)) + " " + href_word() + tokens(draw_.between(1, 4)) +
                      (draw_.chance(50) ? "</a>" : ""));
      } else if (kind < 89) {
        out.push_back(draw_.pick({"look_at: ", "LOOK_AT: x ", "look_at:"}) + href_word() +
                      tokens(draw_.between(1, 3)) + "</a>");
      } else if (kind < 91) {
        out.push_back(draw_.pick({"<br>", "<", ">", "<pre>", "</pre>", "<p>"}));
      } else {
        out.push_back(tokens(draw_.between(1, 6)));
      }
    }
    return out;
  }

  // Lines joined by the text's line ends; the last line may lack one.
  std::string text(const std::vector<std::string>& lines) {
    // The values 0 and 3 both give LF, so half of the texts use it, a quarter use CR LF and a
    // quarter choose anew at each line.
    const int style = draw_.below(4);  // LF, CR LF, mixed
    std::string contents;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      contents += lines[i];
      const bool last = i + 1 == lines.size();
      if (last && draw_.chance(30)) break;
      const bool crlf = style == 1 || (style == 2 && draw_.chance(50));
      contents += crlf ? "\r\n" : "\n";
    }
    return contents;
  }

  // A line of more than a million bytes of vocabulary words, with a few
  // tags and ids among them.
  std::string million_byte_line() {
    std::string line;
    // None of the three word makers used here gives a line end, so the result stays one line. It
    // stops with the word that passes the bound and is therefore somewhat longer than 1000100
    // bytes.
    while (line.size() < 1000100) {
      const int kind = draw_.below(100);
      line += kind < 90 ? vocabulary_word() : kind < 95 ? tag_word() : id_word();
      line += ' ';
    }
    return line;
  }

 private:
  Draw& draw_;
  bool long_words_;
  std::vector<std::string> vocabulary_;
  std::vector<std::string> page_words_;
};

// "a.txt" and "A.txt" are different strings to the set that drops duplicates, so one collection
// can hold both. One name does not end in .txt at all.
const std::vector<std::string> kNames = {
    "a.txt",         "B.txt",          "notes two.txt", "page.txt",      "page_02.txt",
    "f_promote.txt", "my_f_promote.txt", "i_1.txt",     "s_2.txt",       " lead blank.txt",
    "über.txt",      "x.y.txt",        "A.txt",         "Chapter 3.TXT", "zeta.txt",
    "id00000001.txt", "readme.md"};

}  // namespace

// The generator is local to the call, so a collection can be made again by itself, without making
// those that come before it.
Collection make_collection(std::uint64_t seed, int number) {
  Draw draw(seed * 1000003u + static_cast<std::uint64_t>(number));
  Collection c;
  // Word lengths near the limit in a few collections, a line over a million
  // bytes in two.
  const bool long_words = number % 47 == 7;
  const bool million_line = number % 145 == 41;

  const int size_kind = draw.below(10);
  // Of ten collections, on average three have one text, three have two, two have three, and two
  // have four to seven.
  const int text_count = size_kind < 3 ? 1 : size_kind < 6 ? 2 : size_kind < 8 ? 3 : draw.between(4, 7);
  Writer writer(draw, draw.between(3, 25), text_count + 1, long_words);
  std::set<std::string> names;
  for (int i = 0; i < text_count; ++i) {
    // The texts of the rare collections keep plain names, so that their
    // runs get as far as the document base.
    const bool plain = long_words || million_line || !draw.chance(60);
    std::string name = plain ? "t" + std::to_string(i) + ".txt" : draw.pick(kNames);
    // A name drawn twice is skipped rather than drawn again, so there may be fewer texts than
    // text_count. The first is never skipped, which leaves at least one.
    if (!names.insert(name).second) continue;
    std::string contents;
    const int content_kind = draw.below(100);
    if (content_kind < 6) {
      contents = "";  // a page without any word
    } else if (content_kind < 12) {
      contents = "a of to\n<br>\n\n";  // only short words
    } else {
      contents = writer.text(writer.lines(draw.between(1, 25)));
    }
    // The text above may have ended without a line end, in which case the long line continues its
    // last line. The first text always exists, so such a collection is sure to get its long line.
    if (million_line && i == 0) contents += writer.million_byte_line() + "\r\n";
    c.texts.push_back({name, contents});
  }
  // The size is read from the finished list and not from text_count, because skipped duplicates
  // would make that number too high.
  c.traits = std::to_string(c.texts.size()) + (c.texts.size() == 1 ? " file" : " files");
  c.rare = long_words || million_line;
  if (long_words) c.traits += ", words near the length limit";
  if (million_line) c.traits += ", a line of more than a million bytes";

  const int input_kind = draw.below(100);
  c.input = input_kind < 90 ? "www.example.org\n" : input_kind < 95 ? "\n" : "https://dest.example/x\n";
  return c;
}

}  // namespace docbase::differential
