#include "util/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sentrel::json {
namespace {

// `levels` arrays, one inside the next.
std::string nested_arrays(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

TEST(JsonText, NestingIsCountedWithoutBuildingAnything) {
  EXPECT_FALSE(nests_deeper_than(nested_arrays(64), 64));
  EXPECT_TRUE(nests_deeper_than(nested_arrays(65), 64));
  // {} > "a" {} > "b" [] > {} > "c" []: five levels.
  EXPECT_FALSE(nests_deeper_than(R"({"a":{"b":[1,{"c":[]}]},"d":[[]]})", 5));
  EXPECT_TRUE(nests_deeper_than(R"({"a":{"b":[1,{"c":[]}]},"d":[[]]})", 4));
  EXPECT_FALSE(nests_deeper_than("17", 0));
  // Far too deep for a recursive copy, and not even closed: refused at level 65.
  EXPECT_TRUE(nests_deeper_than(std::string(1'000'000, '['), 64));
  // Not JSON at all is for the parser to report.
  EXPECT_FALSE(nests_deeper_than("[[not json", 64));
}

TEST(JsonText, MemberTextIsTheValueAsWritten) {
  const struct {
    std::string object;
    std::string key;
    std::optional<std::string> text;
  } cases[] = {
      {R"({"args":{"b":1, "b":2}})", "args", R"({"b":1, "b":2})"},
      {R"( { "x" : "}\"]" , "args" : [ 1 , {"s":"{"} ] } )", "args", R"([ 1 , {"s":"{"} ])"},
      {R"({"args":1,"args":"second"})", "args", R"("second")"},
      {R"({"a\u0072gs":-1.5e3,"z":null})", "args", "-1.5e3"},
      {R"({"nested":{"args":1}})", "args", std::nullopt},
      {R"(["args",1])", "args", std::nullopt},
      {R"({})", "args", std::nullopt},
      // The parser reads past a leading byte-order mark, so the text view does as well.
      {"\xEF\xBB\xBF{\"args\":[1]}", "args", "[1]"},
  };
  for (const auto& c : cases) {
    const auto text = member_text(c.object, c.key);
    EXPECT_EQ(text ? std::optional<std::string>(*text) : std::nullopt, c.text) << c.object;
  }
}

}  // namespace
}  // namespace sentrel::json
