#include "run/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbase {
namespace {

std::vector<std::string> fields_of(std::string_view line) {
  std::vector<std::string> out;
  for (std::string_view field : record_fields(line)) out.emplace_back(field);
  return out;
}

TEST(Records, AWrittenRecordReadsBack) {
  std::string text;
  append_record(text, {"a b", "", "c,d"});
  append_record(text, std::vector<std::string>{"x"});
  EXPECT_EQ(text, "\"a b\",\"\",\"c,d\"\r\n\"x\"\r\n");
  FieldReader reader(text);
  for (const char* field : {"a b", "", "c,d", "x"}) EXPECT_EQ(reader.next(), field);
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(reader.next(), "");
}

// The fields of one line by the field rules.
TEST(Records, FieldsOfALine) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"\"a\",\"b\"", {"a", "b"}},
      // Plain fields keep inner and trailing blanks; blanks before go.
      {"  plain  text ,\tx", {"plain  text ", "x"}},
      // A quote after the first byte is an ordinary byte.
      {"a\"b\" ,c", {"a\"b\" ", "c"}},
      // After a quoted field, bytes before the next comma start a field.
      {"\"a\"b,c", {"a", "b", "c"}},
      // An open quote runs to the line's end.
      {"\"open", {"open"}},
      // A comma at the end gives no empty field after it.
      {"\"a\",", {"a"}},
      {"\"a\", ,", {"a", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(fields_of(c.line), c.fields) << c.line;
}

// A field longer than the limit is cut there; its rest is the next field.
TEST(Records, ALongFieldIsCutAtTheLimit) {
  const std::string word(kFieldMax + 3, 'w');
  std::string text;
  append_record(text, {word, "after"});
  FieldReader reader(text);
  EXPECT_EQ(reader.next(), std::string(kFieldMax, 'w'));
  EXPECT_EQ(reader.next(), "www\"");
  EXPECT_EQ(reader.next(), "after");
  EXPECT_EQ(first_field(word), std::string(kFieldMax, 'w'));
}

}  // namespace
}  // namespace docbase
