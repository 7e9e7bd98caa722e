#include "cloud/model_answer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cloud/sse_line.h"
#include "util/clock.h"

namespace sentrel::analyze {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

TEST(LooseJson, FindsTheValueInFencesAndProse) {
  const struct {
    const char* text;
    json value;
  } cases[] = {
      {R"({"verdict":"safe"})", {{"verdict", "safe"}}},
      {"```json\n{\"a\":1}\n```", {{"a", 1}}},
      {"```json```json\n{\"a\":1}``````", {{"a", 1}}},
      {"```\n[1,2]\n```", json::array({1, 2})},
      {"  42 \n", 42},
      {"Sure! Here is the verdict: {\"a\":{\"b\":2}} Stay safe.", {{"a", {{"b", 2}}}}},
      {"```json\n{\"a\":1}\n``` trailing words", {{"a", 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_loose_json(c.text), c.value) << c.text;
}

TEST(LooseJson, FailsWithTheFirst200CharactersOfTheUntrimmedText) {
  for (const char* text : {"no braces at all", "} backwards {", "{ broken", ""}) {
    EXPECT_EQ(parse_loose_json(text), fail(std::string("could not parse verdict JSON: ") + text));
  }
  std::string long_text = "  ";
  for (int i = 0; i < 300; ++i) long_text += "\xc3\xa9";  // é, two bytes each
  std::string expected = "could not parse verdict JSON:   ";
  for (int i = 0; i < 198; ++i) expected += "\xc3\xa9";
  EXPECT_EQ(parse_loose_json(long_text), fail(expected));
}

TEST(VerdictFromValue, DefaultsClampingAndTheInterveneRule) {
  const struct {
    json answer;
    std::string verdict;
    double confidence;
    bool intervene;
  } cases[] = {
      {{{"verdict", "danger"}, {"confidence", 0.85}}, "danger", 0.85, true},
      {{{"verdict", "danger"}, {"confidence", 0.8499}}, "danger", 0.8499, false},
      {{{"verdict", "danger"}, {"confidence", 1.7}}, "danger", 1.0, true},
      {{{"verdict", "danger"}, {"confidence", 1}}, "danger", 1.0, true},
      {{{"verdict", "Danger"}, {"confidence", 0.99}}, "Danger", 0.99, false},
      {{{"verdict", "safe"}, {"confidence", 0.99}, {"intervene", true}}, "safe", 0.99, false},
      {{{"verdict", "suspicious"}, {"confidence", -0.2}}, "suspicious", 0.0, false},
      {{{"verdict", "danger"}, {"confidence", "0.9"}}, "danger", 0.5, false},
      {{{"verdict", 3}}, "suspicious", 0.5, false},
      {{{"verdict", ""}}, "", 0.5, false},
  };
  for (const auto& c : cases) {
    const auto v = value_to_verdict(c.answer, "m");
    EXPECT_EQ(v.verdict, c.verdict) << c.answer;
    EXPECT_DOUBLE_EQ(v.confidence, c.confidence) << c.answer;
    EXPECT_EQ(v.intervene, c.intervene) << c.answer;
  }
}

TEST(VerdictFromValue, TextsEvidenceAndFieldsTheAnswerCannotSet) {
  const json answer = {{"verdict", "suspicious"},
                       {"category", "phishing_login"},
                       {"summary", ""},
                       {"recommended_action", "Close the tab."},
                       {"evidence", json::array({"lookalike domain", 1, "login form", nullptr})},
                       {"id", "attacker-id"},
                       {"ts", 5},
                       {"source", "manual"},
                       {"engine", "local"},
                       {"model", "other"}};
  const std::uint64_t before = util::unix_ms();
  const auto v = value_to_verdict(answer, "qwen/qwen3-vl-8b-instruct");
  EXPECT_EQ(v.category, "phishing_login");
  EXPECT_EQ(v.summary, "");
  EXPECT_EQ(v.recommended_action, "Close the tab.");
  EXPECT_THAT(v.evidence, ElementsAre("lookalike domain", "login form"));
  EXPECT_THAT(v.id,
              MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_GE(v.ts, before);
  EXPECT_EQ(v.source, "auto");
  EXPECT_EQ(v.engine, "cloud");
  EXPECT_EQ(v.model, "qwen/qwen3-vl-8b-instruct");

  for (const json& shapeless : {json::array({{{"verdict", "danger"}}}), json(7), json(nullptr)}) {
    const auto d = value_to_verdict(shapeless, "m");
    EXPECT_EQ(d.verdict, "suspicious");
    EXPECT_DOUBLE_EQ(d.confidence, 0.5);
    EXPECT_EQ(d.category, "none");
    EXPECT_EQ(d.summary, "Analysis returned no summary.");
    EXPECT_EQ(d.recommended_action, "Stay alert and verify before acting.");
    EXPECT_TRUE(d.evidence.empty());
    EXPECT_FALSE(d.intervene);
  }
}

TEST(SseLine, ReadsPiecesDoneMarkersAndSkipsTheRest) {
  using Kind = SseLine::Kind;
  const struct {
    const char* line;
    Kind kind;
    const char* piece;
  } cases[] = {
      {R"(data: {"choices":[{"delta":{"content":"Hi"}}]})", Kind::kPiece, "Hi"},
      {R"(data:{"delta":"top","choices":[{"delta":{"content":"nested"}}]})", Kind::kPiece, "top"},
      {R"(data: {"choices":[{"message":{"content":"whole"}}]})", Kind::kPiece, "whole"},
      {R"(data: {"delta":{"text":"anthropic"}})", Kind::kPiece, "anthropic"},
      {R"(data: {"choices":[{"delta":{"content":5}}],"delta":{"text":"later"}})", Kind::kPiece,
       "later"},
      {R"(data: {"choices":{"0":{"delta":{"content":"keyed"}}}})", Kind::kPiece, "keyed"},
      {R"(  {"delta":"no prefix"}  )", Kind::kPiece, "no prefix"},
      {R"(data: {"choices":[{"delta":{"content":""}}]})", Kind::kSkip, ""},
      {R"(data: {"delta":"","choices":[{"delta":{"content":"x"}}]})", Kind::kSkip, ""},
      {R"(data: {"choices":[{"delta":{"role":"assistant"}}]})", Kind::kSkip, ""},
      {"data: [DONE]", Kind::kDone, ""},
      {"data:[DONE]", Kind::kDone, ""},
      {"[DONE]", Kind::kDone, ""},
      {"  data:   [DONE]  ", Kind::kDone, ""},
      {"data: [DONE] now", Kind::kSkip, ""},
      {"event: message", Kind::kSkip, ""},
      {": keep-alive", Kind::kSkip, ""},
      {"id: 7", Kind::kSkip, ""},
      {"", Kind::kSkip, ""},
      {" \t ", Kind::kSkip, ""},
      {"data", Kind::kSkip, ""},
      {"data:", Kind::kSkip, ""},
      {R"(data: {"choices":[{"delta":{"content":"x"})", Kind::kSkip, ""},
      {R"(data: "just text")", Kind::kSkip, ""},
  };
  for (const auto& c : cases) {
    const auto read = read_sse_line(c.line);
    EXPECT_EQ(read.kind, c.kind) << c.line;
    EXPECT_EQ(read.piece, c.piece) << c.line;
  }
}

}  // namespace
}  // namespace sentrel::analyze
