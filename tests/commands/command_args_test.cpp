#include "commands/command_args.h"

#include <gtest/gtest.h>

namespace sentrel {
namespace {

using commands::ArgReader;
using nlohmann::json;

constexpr const char* kPrefix = "invalid args `n` for command `sentrel_test`: ";

// The outcome of one read as text: the value, or "error:" and the text after the prefix.
template <class T>
std::string outcome(const Result<T>& read) {
  if (!read) {
    const std::string& error = read.error();
    if (error.rfind(kPrefix, 0) != 0) return "unprefixed error: " + error;
    return "error: " + error.substr(std::string(kPrefix).size());
  }
  if constexpr (std::is_same_v<T, std::string>) {
    return "\"" + *read + "\"";
  } else if constexpr (std::is_same_v<T, bool>) {
    return *read ? "true" : "false";
  } else {
    return std::to_string(*read);
  }
}

TEST(ArgReader, IntegerKinds) {
  struct Case {
    const char* args;
    const char* as_u64;
    const char* as_u32;
  };
  const Case cases[] = {
      {R"({"n":0})", "0", "0"},
      {R"({"n":1999})", "1999", "1999"},
      {R"({"n":4294967295})", "4294967295", "4294967295"},
      {R"({"n":4294967296})", "4294967296",
       "error: expected an unsigned 32-bit integer, found 4294967296 (out of range)"},
      {R"({"n":18446744073709551615})", "18446744073709551615",
       "error: expected an unsigned 32-bit integer, found 18446744073709551615 (out of range)"},
      {R"({"n":18446744073709551616})",
       "error: expected an unsigned 64-bit integer, found a number with a fraction or exponent",
       "error: expected an unsigned 32-bit integer, found a number with a fraction or exponent"},
      {R"({"n":-1})", "error: expected an unsigned 64-bit integer, found a negative integer",
       "error: expected an unsigned 32-bit integer, found a negative integer"},
      {R"({"n":2000.5})",
       "error: expected an unsigned 64-bit integer, found a number with a fraction or exponent",
       "error: expected an unsigned 32-bit integer, found a number with a fraction or exponent"},
      {R"({"n":2000.0})",
       "error: expected an unsigned 64-bit integer, found a number with a fraction or exponent",
       "error: expected an unsigned 32-bit integer, found a number with a fraction or exponent"},
      {R"({"n":2e3})",
       "error: expected an unsigned 64-bit integer, found a number with a fraction or exponent",
       "error: expected an unsigned 32-bit integer, found a number with a fraction or exponent"},
      {R"({"n":"2000"})", "error: expected an unsigned 64-bit integer, found a string",
       "error: expected an unsigned 32-bit integer, found a string"},
      {R"({"n":null})", "error: expected an unsigned 64-bit integer, found null",
       "error: expected an unsigned 32-bit integer, found null"},
      {R"({"n":true})", "error: expected an unsigned 64-bit integer, found a boolean",
       "error: expected an unsigned 32-bit integer, found a boolean"},
      {R"({})", "error: missing required key", "error: missing required key"},
      {R"({"N":5})", "error: missing required key", "error: missing required key"},
      {R"(null)", "error: missing required key", "error: missing required key"},
      {R"([5])", "error: missing required key", "error: missing required key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const json args = json::parse(c.args);
    const ArgReader reader("sentrel_test", args);
    EXPECT_EQ(outcome(reader.u64("n")), c.as_u64);
    EXPECT_EQ(outcome(reader.u32("n")), c.as_u32);
  }
}

TEST(ArgReader, TextAndBooleanKindsWithTheirOptionalForms) {
  struct Case {
    const char* args;
    const char* text;
    const char* optional_text;
    const char* boolean;
    const char* optional_boolean;
  };
  const Case cases[] = {
      {R"({"n":"x"})", "\"x\"", "\"x\"", "error: expected a boolean, found a string",
       "error: expected a boolean, found a string"},
      {R"({"n":""})", "\"\"", "\"\"", "error: expected a boolean, found a string",
       "error: expected a boolean, found a string"},
      {R"({"n":false})", "error: expected a string, found a boolean",
       "error: expected a string, found a boolean", "false", "false"},
      {R"({"n":null})", "error: expected a string, found null", "none",
       "error: expected a boolean, found null", "none"},
      {R"({})", "error: missing required key", "none", "error: missing required key", "none"},
      {R"({"n":1})", "error: expected a string, found an integer",
       "error: expected a string, found an integer", "error: expected a boolean, found an integer",
       "error: expected a boolean, found an integer"},
      {R"({"n":["x"]})", "error: expected a string, found an array",
       "error: expected a string, found an array", "error: expected a boolean, found an array",
       "error: expected a boolean, found an array"},
  };
  const auto optional_outcome = [](const auto& read) -> std::string {
    if (!read) return outcome(Result<int>(fail(read.error())));
    if (!*read) return "none";
    using Inner = std::decay_t<decltype(**read)>;
    return outcome(Result<Inner>(**read));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const json args = json::parse(c.args);
    const ArgReader reader("sentrel_test", args);
    EXPECT_EQ(outcome(reader.text("n")), c.text);
    EXPECT_EQ(optional_outcome(reader.optional_text("n")), c.optional_text);
    EXPECT_EQ(outcome(reader.boolean("n")), c.boolean);
    EXPECT_EQ(optional_outcome(reader.optional_boolean("n")), c.optional_boolean);
  }
}

TEST(ArgReader, FreeValuesAcceptNullButNotAbsence) {
  const json args = json::parse(R"({"messages":null,"context":{"a":[1]}})");
  const ArgReader reader("sentrel_chat_send", args);
  EXPECT_EQ(reader.value("messages"), json(nullptr));
  EXPECT_EQ(reader.value("context"), json::parse(R"({"a":[1]})"));
  EXPECT_EQ(reader.value("missing").error(),
            "invalid args `missing` for command `sentrel_chat_send`: missing required key");
  EXPECT_EQ(reader.optional_value("messages"), std::nullopt);
  EXPECT_EQ(reader.optional_value("missing"), std::nullopt);
  EXPECT_EQ(reader.optional_value("context"), json::parse(R"({"a":[1]})"));
}

TEST(ArgReader, SettingsAreReadByTheSettingsReader) {
  const json good = json::parse(
      R"({"settings":{"interval_ms":500,"sensitivity":"HIGH","persona":"x","proxy_url":"",)"
      R"("redact_pii":false,"clipboard_guard":true,"voice_alerts":false,"paused":true}})");
  const auto settings = ArgReader("sentrel_set_settings", good).settings("settings");
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->interval_ms, 500u);  // read as given; the command normalises
  EXPECT_EQ(settings->sensitivity, "HIGH");
  EXPECT_EQ(settings->openrouter_key, "");
  EXPECT_EQ(settings->vision_model, "");

  const json missing_paused = json::parse(
      R"({"settings":{"interval_ms":500,"sensitivity":"high","persona":"x","proxy_url":"",)"
      R"("redact_pii":false,"clipboard_guard":true,"voice_alerts":false}})");
  const auto refused = ArgReader("sentrel_set_settings", missing_paused).settings("settings");
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error().rfind("invalid args `settings` for command `sentrel_set_settings`: ", 0), 0u);
  EXPECT_NE(refused.error().find("paused"), std::string::npos) << refused.error();

  const json as_text = json::parse(R"({"settings":"{}"})");
  EXPECT_FALSE(ArgReader("sentrel_set_settings", as_text).settings("settings"));
  EXPECT_FALSE(ArgReader("sentrel_set_settings", json::object()).settings("settings"));
}

}  // namespace
}  // namespace sentrel
