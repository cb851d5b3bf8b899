// Writes a collection of UTF-8 text files for the benchmark:
//
//   make_collection SIZE_MB FILES SEED OUT_DIR
//
// SIZE_MB (10^6 bytes, fractions allowed) is shared unevenly among FILES
// files written into OUT_DIR (made if missing). The same arguments give the
// same bytes on every machine: the generator has its own integer random
// source and uses no library distribution and no floating point.
//
// The texts look like a mix of prose, manuals and notes: words drawn from a
// 50,000-word vocabulary with Zipf-like frequencies (rank r weighs 1/(r+2.7)),
// short frequent words and long rare ones, capitalised sentence starts,
// proper nouns and acronyms, punctuation, quotes and numbers, words with two-
// and three-byte UTF-8 letters, a few tags (<b>, <i>, <a href="x">, <br>),
// headings, lists, wrapped and unwrapped paragraphs, now and then a line of
// several kilobytes, LF or CR LF line ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast and fully specified.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= result < n
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  int range(int low, int high) { return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1))); }
  // true with probability per_mille / 1000
  bool chance(int per_mille) { return below(1000) < static_cast<std::uint64_t>(per_mille); }
};

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

constexpr int kVocabulary = 50000;

// The vocabulary: word number r (0 is the most frequent) is made from its own
// random stream, so it never depends on which words were drawn before.
class Vocabulary {
 public:
  explicit Vocabulary(std::uint64_t seed) : seed_(seed), words_(kVocabulary) {
    // Integer Zipf-Mandelbrot weights, cumulated for drawing by bisection.
    std::uint64_t total = 0;
    cumulative_.reserve(kVocabulary);
    for (int r = 0; r < kVocabulary; ++r) {
      total += (std::uint64_t{1} << 40) * 10 / static_cast<std::uint64_t>(10 * r + 27);
      cumulative_.push_back(total);
    }
  }

  const std::string& draw(Random& random) {
    const std::uint64_t u = random.below(cumulative_.back());
    const auto rank = static_cast<int>(std::upper_bound(cumulative_.begin(), cumulative_.end(), u) - cumulative_.begin());
    return word(rank);
  }

  const std::string& word(int rank) {
    std::string& w = words_[static_cast<std::size_t>(rank)];
    if (w.empty()) w = make(rank);
    return w;
  }

 private:
  std::string make(int rank) const {
    Random random{seed_ * 0x2545F4914F6CDD1Dull + static_cast<std::uint64_t>(rank) * 0x9E3779B97F4A7C15ull};
    // Frequent words are short, rare ones longer: the mean length grows
    // with the logarithm of the rank.
    int log2_rank = 0;
    for (int r = rank + 1; r > 1; r >>= 1) ++log2_rank;
    int length = 2 + log2_rank / 2 + random.range(-1, 3);
    if (random.chance(5)) length += random.range(8, 25);  // long compounds
    length = std::clamp(length, 1, 40);

    const std::uint64_t kind = random.below(1000);
    if (rank >= 20 && kind < 50) return letters(random, length, kLatinAccented);
    if (rank >= 20 && kind < 70) return letters(random, length, kCyrillic);
    if (rank >= 20 && kind < 80) return letters(random, length, kGreek);
    if (rank >= 20 && kind < 90) return letters(random, length, kVietnamese);
    if (rank >= 20 && kind < 97) return cjk(random, std::clamp(length / 3, 1, 6));
    std::string w = letters(random, length, kPlain);
    if (rank >= 20 && kind < 160) {  // proper noun
      w[0] = static_cast<char>(w[0] - 'a' + 'A');
    } else if (rank >= 20 && kind < 175) {  // acronym
      w.resize(std::min<std::size_t>(w.size(), 5));
      for (char& c : w) c = static_cast<char>(c - 'a' + 'A');
      if (w.size() < 2) w += 'X';
    }
    return w;
  }

  enum Alphabet { kPlain, kLatinAccented, kCyrillic, kGreek, kVietnamese };

  // Alternating consonants and vowels, so that words look like words.
  static std::string letters(Random& random, int length, Alphabet alphabet) {
    static const char kConsonants[] = "bcdfghjklmnprstvwxzbcdlmnrst";
    static const char kVowels[] = "aeiouyaeioae";
    static const std::uint32_t kAccented[] = {0xE9, 0xE8, 0xEA, 0xE0, 0xE4, 0xF6, 0xFC, 0xF1, 0xE7, 0xF8, 0xE5, 0xDF};
    static const std::uint32_t kVietnameseVowels[] = {0x1EA1, 0x1EBF, 0x1EC7, 0x1ED1, 0x1EE5, 0x1EA3, 0x1EDD};
    std::string w;
    bool vowel = random.chance(300);
    for (int i = 0; i < length; ++i, vowel = !vowel || random.chance(150)) {
      switch (alphabet) {
        case kCyrillic:  // а to я, two bytes each
          append_utf8(w, 0x430 + static_cast<std::uint32_t>(random.below(32)));
          break;
        case kGreek:  // α to ω, two bytes each
          append_utf8(w, 0x3B1 + static_cast<std::uint32_t>(random.below(25)));
          break;
        default: {
          const bool special = alphabet != kPlain && vowel && random.chance(400);
          if (special && alphabet == kLatinAccented) {
            append_utf8(w, kAccented[random.below(std::size(kAccented))]);
          } else if (special) {  // three-byte Latin letters
            append_utf8(w, kVietnameseVowels[random.below(std::size(kVietnameseVowels))]);
          } else if (vowel) {
            w += kVowels[random.below(sizeof kVowels - 1)];
          } else {
            w += kConsonants[random.below(sizeof kConsonants - 1)];
          }
        }
      }
    }
    return w;
  }

  // Common CJK ideographs, three bytes each, written without blanks.
  static std::string cjk(Random& random, int count) {
    std::string w;
    for (int i = 0; i < count; ++i) append_utf8(w, 0x4E00 + static_cast<std::uint32_t>(random.below(0x1000)));
    return w;
  }

  std::uint64_t seed_;
  std::vector<std::string> words_;
  std::vector<std::uint64_t> cumulative_;
};

void capitalise(std::string& w) {
  if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
}

// A line under construction is a list of tokens joined by single blanks; a
// token never breaks inside a tag, so wrapping never splits one.
using Tokens = std::vector<std::string>;

class TextMaker {
 public:
  TextMaker(Vocabulary& vocabulary, Random& random) : vocabulary_(vocabulary), random_(random) {}

  std::string number() {
    char text[32];
    switch (random_.below(6)) {
      case 0: std::snprintf(text, sizeof text, "%d", random_.range(1950, 2030)); break;
      case 1: std::snprintf(text, sizeof text, "%d", random_.range(0, 99)); break;
      case 2: std::snprintf(text, sizeof text, "%d.%d", random_.range(0, 9), random_.range(0, 99)); break;
      case 3: std::snprintf(text, sizeof text, "%d%%", random_.range(1, 100)); break;
      case 4: std::snprintf(text, sizeof text, "%d,%03d", random_.range(1, 99), random_.range(0, 999)); break;
      default: std::snprintf(text, sizeof text, "v%d.%d", random_.range(1, 9), random_.range(0, 20)); break;
    }
    return text;
  }

  std::string word() {
    if (random_.chance(15)) return number();
    std::string w = vocabulary_.draw(random_);
    if (random_.chance(20)) w += "-" + vocabulary_.draw(random_);
    if (random_.chance(8)) w += random_.chance(500) ? "'s" : "n't";
    if (random_.chance(4)) {  // a word written in capitals for emphasis
      for (char& c : w) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
    }
    return w;
  }

  // One sentence: capitalised, commas, sometimes quotes, brackets or tags.
  void sentence(Tokens& out) {
    const int count = random_.range(3, 28);
    std::size_t first = out.size();
    for (int i = 0; i < count; ++i) {
      std::string w = word();
      if (random_.chance(12) && i + 2 < count) {  // quoted or bracketed span
        const int span = random_.range(1, 3);
        const char* open[] = {"\"", "'", "("};
        const char* close[] = {"\"", "'", ")"};
        const auto k = random_.below(3);
        w = open[k] + w;
        for (int s = 1; s < span; ++s, ++i) {
          out.push_back(std::move(w));
          w = word();
        }
        w += close[k];
      } else if (random_.chance(6)) {
        w = "<b>" + w + "</b>";
      } else if (random_.chance(3)) {
        w = "<i>" + w + "</i>";
      } else if (random_.chance(3) && i + 1 < count) {
        w = "<a href=\"x\">" + w + " " + word() + "</a>";
        ++i;
      }
      if (i + 1 < count) {
        if (random_.chance(70)) w += ",";
        else if (random_.chance(8)) w += random_.chance(500) ? ";" : ":";
        else if (random_.chance(4)) w += " -";
      }
      out.push_back(std::move(w));
    }
    capitalise(out[first]);
    const auto end = random_.below(100);
    out.back() += end < 85 ? "." : end < 93 ? "?" : end < 97 ? "!" : "...";
    if (random_.chance(3)) out.push_back("<br>");
  }

  Tokens paragraph() {
    Tokens out;
    const int sentences = random_.range(1, 9);
    for (int s = 0; s < sentences; ++s) sentence(out);
    return out;
  }

  Tokens heading() {
    Tokens out;
    if (random_.chance(400)) out.push_back(std::to_string(random_.range(1, 12)) + "." + std::to_string(random_.range(1, 9)));
    const int count = random_.range(1, 6);
    for (int i = 0; i < count; ++i) {
      out.push_back(word());
      capitalise(out.back());
    }
    if (random_.chance(150)) out.push_back("<a href=\"x\">" + word() + "</a>");
    return out;
  }

  // A data line: many short fields, several kilobytes on one line.
  Tokens data_line() {
    Tokens out;
    const int fields = random_.range(300, 3000);
    for (int i = 0; i < fields; ++i) out.push_back(random_.chance(300) ? number() + "," : word() + ",");
    return out;
  }

 private:
  Vocabulary& vocabulary_;
  Random& random_;
};

// One file's bytes, up to a target size: a line that does not fit whole is
// cut after its last token that fits, and the file ends there.
class FileText {
 public:
  FileText(std::size_t target, bool crlf) : target_(target), eol_(crlf ? "\r\n" : "\n") {}

  bool full() const { return full_; }
  const std::string& bytes() const { return bytes_; }

  void blank_line() { line(""); }

  // Writes tokens after prefix, wrapped at width bytes (0: all on one line);
  // continuation lines start with indent.
  void wrapped(const std::string& prefix, const Tokens& tokens, int width, const std::string& indent) {
    std::string current = prefix;
    bool empty = true;  // no token on the current line yet
    for (const std::string& token : tokens) {
      if (width > 0 && !empty && current.size() + 1 + token.size() > static_cast<std::size_t>(width)) {
        line(current);
        current = indent;
        empty = true;
      }
      if (!empty) current += ' ';
      current += token;
      empty = false;
    }
    line(current);
  }

 private:
  void line(const std::string& text) {
    if (full_) return;
    const std::size_t room = target_ - bytes_.size();
    if (text.size() + eol_.size() <= room) {
      bytes_ += text;
      bytes_ += eol_;
      if (bytes_.size() == target_) full_ = true;
      return;
    }
    // The last line: keep its blank-separated pieces that fit.
    std::size_t keep = 0;
    for (std::size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', blank + 1)) {
      if (blank + eol_.size() > room) break;
      if (!inside_tag(text, blank)) keep = blank;
    }
    if (keep > 0) {
      bytes_.append(text, 0, keep);
      bytes_ += eol_;
    }
    full_ = true;
  }

  static bool inside_tag(const std::string& text, std::size_t at) {
    const auto open = text.rfind('<', at);
    return open != std::string::npos && text.find('>', open) > at;
  }

  std::size_t target_;
  std::string eol_;
  std::string bytes_;
  bool full_ = false;
};

std::string file_text(Vocabulary& vocabulary, Random& random, std::size_t target) {
  TextMaker maker(vocabulary, random);
  FileText text(target, random.chance(250));
  // Each file keeps its own habits: wrapped at 60 to 100 bytes, or one line
  // per paragraph.
  const int width = random.chance(700) ? random.range(60, 100) : 0;
  const bool indent_paragraphs = random.chance(200);
  while (!text.full()) {
    const auto block = random.below(1000);
    if (block < 120) {
      text.wrapped("", maker.heading(), 0, "");
      if (random.chance(300)) text.wrapped("", {std::string(static_cast<std::size_t>(random.range(10, 60)), '=')}, 0, "");
    } else if (block < 220) {
      const int items = random.range(2, 8);
      const auto style = random.below(4);
      for (int i = 1; i <= items && !text.full(); ++i) {
        Tokens item;
        maker.sentence(item);
        const std::string prefix = style == 0 ? "- " : style == 1 ? "* " : style == 2 ? std::to_string(i) + ". " : "\t";
        text.wrapped(prefix, item, width, std::string(prefix.size(), ' '));
      }
    } else if (block < 223) {
      text.wrapped("", maker.data_line(), 0, "");
    } else {
      text.wrapped(indent_paragraphs ? "    " : "", maker.paragraph(), width, "");
    }
    if (!text.full() && random.chance(850)) text.blank_line();
  }
  return text.bytes();
}

std::string file_name(Vocabulary& vocabulary, Random& random, int number, int files) {
  const int digits = files >= 1000 ? 4 : 3;
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%0*d", digits, number);
  std::string name = prefix;
  // Plain ASCII names, some with blanks; the program makes its own safe names.
  for (int i = random.range(1, 3); i > 0; --i) {
    std::string w;
    do w = vocabulary.draw(random);
    while (static_cast<unsigned char>(w[0]) >= 0x80);
    name += random.chance(300) ? " " : "_";
    name += w;
  }
  return name + ".txt";
}

int usage() {
  std::fprintf(stderr, "usage: make_collection SIZE_MB FILES SEED OUT_DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return usage();
  char* end = nullptr;
  const double megabytes = std::strtod(argv[1], &end);
  if (*end != '\0' || !(megabytes > 0) || megabytes > 100000) return usage();
  const long files = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || files < 1 || files > 100000) return usage();
  const unsigned long long seed = std::strtoull(argv[3], &end, 10);
  if (*end != '\0') return usage();
  const std::filesystem::path out_dir = argv[4];

  // The size in whole bytes.
  const auto total = static_cast<std::uint64_t>(std::llround(megabytes * 1e6));

  Random random{seed};
  Vocabulary vocabulary(seed);
  // Uneven shares: each file weighs 1 to 4 units.
  std::vector<std::uint64_t> weights(static_cast<std::size_t>(files));
  std::uint64_t weight_sum = 0;
  for (auto& w : weights) weight_sum += (w = 1000 + random.below(3001));

  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  std::uint64_t written = 0, assigned = 0, cumulative = 0;
  for (long i = 0; i < files; ++i) {
    cumulative += weights[static_cast<std::size_t>(i)];
    const std::uint64_t share = total * cumulative / weight_sum - assigned;
    assigned += share;
    Random file_random{random.next()};
    const std::string name = file_name(vocabulary, file_random, static_cast<int>(i + 1), static_cast<int>(files));
    const std::string text = file_text(vocabulary, file_random, static_cast<std::size_t>(share));
    std::ofstream out(out_dir / name, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
      std::fprintf(stderr, "make_collection: cannot write %s\n", (out_dir / name).c_str());
      return 1;
    }
    written += text.size();
  }
  std::printf("%ld files, %llu bytes in %s\n", files, static_cast<unsigned long long>(written), out_dir.c_str());
  return 0;
}
