#include <gtest/gtest.h>

#include "util/crypto.h"
#include "util/decimal.h"
#include "util/text_lines.h"
#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::util {
namespace {

TEST(Utf8, LossyDecodeReplacesEachMaximalInvalidSubpart) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "plain"},
      {"\xe2\x80\x94", "\xe2\x80\x94"},
      {"a\xff" "b", "a\xef\xbf\xbd" "b"},
      {"\xe2\x80", "\xef\xbf\xbd"},                      // truncated sequence: one replacement
      {"\xe2\x28\xa1", "\xef\xbf\xbd(\xef\xbf\xbd"},     // bad continuation
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},          // overlong
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_lossy(c.in), c.out);
    EXPECT_TRUE(is_valid_utf8(decode_lossy(c.in)));
  }
  EXPECT_FALSE(is_valid_utf8("\xff"));
}

TEST(Utf8, CountsAndCutsByCharactersNotBytes) {
  const std::string accented = "\xc3\xa9\xc3\xa9\xc3\xa9";  // three é
  EXPECT_EQ(char_count(accented), 3u);
  EXPECT_EQ(take_chars(accented, 2), "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(take_chars(accented, 5), accented);
  EXPECT_EQ(take_chars("\xf0\x9f\x98\x80x", 1), "\xf0\x9f\x98\x80");
  EXPECT_EQ(take_chars("abc", 0), "");
}

TEST(Unicode, LowerCasesWithFullMappings) {
  EXPECT_EQ(to_lower("HeLLo"), "hello");
  EXPECT_EQ(to_lower("\xc4\xb0"), "i\xcc\x87");  // U+0130 becomes two code points
  EXPECT_EQ(to_lower("\xc3\x89TAT"), "\xc3\xa9tat");
  EXPECT_EQ(to_lower(""), "");
  EXPECT_EQ(to_lower("A\xff" "B"), "a\xef\xbf\xbd" "b");  // invalid bytes read as U+FFFD
  // Long texts, and texts that grow when lower-cased, are not cut short.
  std::string capitals;
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    capitals += "\xc4\xb0\xc3\x89";
    expected += "i\xcc\x87\xc3\xa9";
  }
  EXPECT_EQ(to_lower(capitals), expected);
}

TEST(Unicode, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim("  a b \t\n"), "a b");
  EXPECT_EQ(trim("\xc2\xa0x\xe3\x80\x80"), "x");  // no-break space, ideographic space
  EXPECT_EQ(trim(" \n "), "");
  EXPECT_TRUE(is_alphanumeric(U'\u00e9'));
  EXPECT_TRUE(is_alphanumeric(U'\u0663'));  // Arabic-Indic digit three
  EXPECT_FALSE(is_alphanumeric(U'\u2014'));
}

TEST(Lines, SplitAtLineFeedsDroppingTheCarriageReturnBeforeOne) {
  using Lines = std::vector<std::string_view>;
  const struct {
    std::string_view text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"a\r\r\n", {"a\r"}},
      {"a\rb\n", {"a\rb"}},
      {"last\r", {"last\r"}},  // no line feed follows, so the carriage return stays
  };
  for (const auto& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(Decimal, ReadsOnlyAWholeRunOfDigitsThatFitsIn64Bits) {
  const struct {
    std::string_view text;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0", 0},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+1", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"0x1", std::nullopt},
      {"\xd9\xa2", std::nullopt},  // an Arabic-Indic digit
  };
  for (const auto& c : cases) EXPECT_EQ(parse_decimal(c.text), c.value) << c.text;
}

TEST(Crypto, KnownAnswersAndFormats) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("a"), "YQ==");
  EXPECT_EQ(base64_encode("ab"), "YWI=");
  EXPECT_EQ(base64_encode("abc"), "YWJj");
  EXPECT_EQ(base64_encode("\xff\xfe\xfd\xfc"), "//79/A==");

  const std::string id = new_uuid_v4();
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(id[i], '-');
    } else {
      EXPECT_NE(std::string("0123456789abcdef").find(id[i]), std::string::npos);
    }
  }
  EXPECT_NE(new_uuid_v4(), id);
}

}  // namespace
}  // namespace sentrel::util
