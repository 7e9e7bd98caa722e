#include "util/json_writer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace sentrel::json {
namespace {

TEST(FormatDouble, FollowsTheRecordNumberForms) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},          {0.0, "0.0"},        {-0.0, "-0.0"},        {0.95, "0.95"},
      {0.85, "0.85"},        {0.5, "0.5"},        {12.5, "12.5"},        {100.0, "100.0"},
      {0.00001, "0.00001"},  {1e-7, "1e-7"},      {1.5e-7, "1.5e-7"},    {1e16, "1e+16"},
      {1.25e20, "1.25e+20"}, {1e15, "1000000000000000.0"},           {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},       {123456.789, "123456.789"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_double(c.value), c.text) << c.text;
}

TEST(Writer, EscapesOnlyWhatJsonRequires) {
  std::string out;
  append_escaped(out, "a\"b\\c\b\t\n\f\r\x1b/\x7f\xe2\x80\x94");
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\b\\t\\n\\f\\r\\u001b/\x7f\xe2\x80\x94\"");
}

TEST(Writer, EscapesWhereverTheCharacterStands) {
  // Each character that needs an escape, at every place of a text longer than the blocks
  // the escaping reads at once, between characters that need none (multi-byte ones too).
  const std::string filler = "abc\xe2\x80\x94" "defghijklmnop\x7f" "qrstu";
  const struct {
    char special;
    std::string escaped;
  } cases[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\x01', "\\u0001"},
               {'\x1f', "\\u001f"}};
  for (const auto& c : cases) {
    for (std::size_t at = 0; at <= filler.size(); ++at) {
      std::string text = filler;
      text.insert(at, 1, c.special);
      std::string out;
      append_escaped(out, text);
      EXPECT_EQ(out, "\"" + filler.substr(0, at) + c.escaped + filler.substr(at) + "\"")
          << c.escaped << " at " << at;
    }
  }
}

TEST(Writer, CompactFormHasNoBlanksAndFullIntegers) {
  Writer w;
  w.begin_object()
      .key("ts").value(std::uint64_t{1} << 60)
      .key("max").value(UINT64_MAX)
      .key("list").value(std::vector<std::string>{})
      .key("flag").value(true)
      .key("none").null()
      .end_object();
  EXPECT_EQ(w.str(),
            "{\"ts\":1152921504606846976,\"max\":18446744073709551615,\"list\":[],"
            "\"flag\":true,\"none\":null}");
}

TEST(Writer, PrettyFormIndentsByTwoAndKeepsEmptyListsInline) {
  Writer w(Writer::Style::kPretty);
  w.begin_array()
      .begin_object().key("a").value("x").key("ev").value(std::vector<std::string>{}).key("l")
      .value(std::vector<std::string>{"p", "q"}).end_object()
      .end_array();
  EXPECT_EQ(w.str(),
            "[\n"
            "  {\n"
            "    \"a\": \"x\",\n"
            "    \"ev\": [],\n"
            "    \"l\": [\n"
            "      \"p\",\n"
            "      \"q\"\n"
            "    ]\n"
            "  }\n"
            "]");
  Writer empty(Writer::Style::kPretty);
  empty.begin_array().end_array();
  EXPECT_EQ(empty.str(), "[]");
}

TEST(DumpSorted, SortsKeysByBytesAtEveryLevel) {
  const auto value = nlohmann::json::parse(
      R"({"b":1,"a":{"z":[1.0,0.5],"Z":null},"_":"x","é":true})");
  EXPECT_EQ(dump_sorted(value), "{\"_\":\"x\",\"a\":{\"Z\":null,\"z\":[1.0,0.5]},\"b\":1,\"\xc3\xa9\":true}");
}

TEST(DumpSorted, SeparatesItemsAtEveryDepth) {
  // Deeper than the writer tracks in its fixed space: every level still gets its commas.
  nlohmann::json value = nlohmann::json::array();
  std::string expected = "[]";
  for (int depth = 0; depth < 100; ++depth) {
    value = nlohmann::json::array({depth, std::move(value), "x"});
    expected = "[" + std::to_string(depth) + "," + expected + ",\"x\"]";
  }
  EXPECT_EQ(dump_sorted(value), expected);
}

}  // namespace
}  // namespace sentrel::json
