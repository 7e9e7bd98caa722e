#include "util/json_read.h"

#include <gtest/gtest.h>

#include <limits>

namespace sentrel::json {
namespace {

using nlohmann::json;

TEST(JsonRead, MembersOnlyOfObjectsAndTextsOnlyWhenStrings) {
  const json object = {{"a", "x"}, {"n", 1}, {"z", nullptr}};
  EXPECT_EQ(find_member(object, "n"), &object.at("n"));
  EXPECT_EQ(find_member(object, "missing"), nullptr);
  EXPECT_EQ(find_member(json::array({"a"}), "a"), nullptr);
  EXPECT_EQ(find_member(json("a"), "a"), nullptr);

  EXPECT_EQ(string_member(object, "a"), "x");
  EXPECT_EQ(string_member(object, "n"), std::nullopt);
  EXPECT_EQ(string_member(object, "z"), std::nullopt);
  EXPECT_EQ(string_member(json::array({"a", "x"}), "a"), std::nullopt);
}

TEST(JsonRead, UnsignedFromEitherIntegerFormOnly) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(as_unsigned(json::parse("0")), 0u);
  EXPECT_EQ(as_unsigned(json::parse("18446744073709551615")), kMax);
  EXPECT_EQ(as_unsigned(json(std::int64_t{42})), 42u);  // built in code: held as signed
  for (const json& other : {json::parse("-1"), json(std::int64_t{-5}), json::parse("1.0"),
                            json::parse("1e3"), json("7"), json(true), json(nullptr)}) {
    EXPECT_EQ(as_unsigned(other), std::nullopt) << other.dump();
  }
}

}  // namespace
}  // namespace sentrel::json
