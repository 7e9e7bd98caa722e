#include <gtest/gtest.h>

#include "fakes/stored_state.h"
#include "store/store_fixture.h"

namespace sentrel::store {
namespace {

const std::string kZeros(64, '0');

Verdict verdict_at(const std::string& id, std::uint64_t ts,
                   const std::string& verdict = "suspicious",
                   const std::string& category = "scam") {
  return testing::sample_verdict(id, ts, verdict, category);
}

std::vector<std::string> ids_of(const Result<std::vector<AlertRecord>>& alerts) {
  std::vector<std::string> ids;
  if (alerts) {
    for (const auto& a : *alerts) ids.push_back(a.verdict.id);
  }
  return ids;
}

using AlertChainTest = StoreTest;

TEST_F(AlertChainTest, HashesMatchTheKnownAnswers) {
  Verdict first;
  first.id = "a-1";
  first.ts = 1'700'000'000'000;
  first.verdict = "danger";
  first.confidence = 0.92;
  first.category = "phishing";
  first.summary = "Fake bank login \xe2\x80\x94 asks for a code";
  first.recommended_action = "Close the tab.";
  first.evidence = {"paypa1.com"};
  first.intervene = true;
  first.source = "auto";
  first.engine = "cloud";
  first.model = "m";
  Verdict second;
  second.id = "a-2";
  second.ts = 1'700'000'005'000;
  second.verdict = "suspicious";
  second.confidence = 0.5;
  second.category = "scam";
  second.summary = "s";
  second.recommended_action = "r";
  second.source = "manual";
  second.engine = "cloud";
  second.model = "m";

  const auto a1 = store_->insert_alert(first, "none");
  ASSERT_TRUE(a1) << a1.error();
  EXPECT_EQ(a1->hash_prev, kZeros);
  EXPECT_EQ(a1->hash_this, "de3e632177973c56169038fbf12e284ca0edc8086107aada19e301b9f9e471ed");
  EXPECT_EQ(a1->acted, "none");
  EXPECT_FALSE(a1->thumb);
  const auto a2 = store_->insert_alert(second, "none");
  ASSERT_TRUE(a2) << a2.error();
  EXPECT_EQ(a2->hash_prev, a1->hash_this);
  EXPECT_EQ(a2->hash_this, "e7103decbaa2c844553ddd4a8537e17d8f433dc89fabc41176ffc58f7bf8fe75");

  // What was stored reads back field for field, evidence as compact JSON, thumb NULL.
  EXPECT_EQ(rows("SELECT evidence, intervene, thumb FROM alerts WHERE id = 'a-1'"),
            std::vector<std::string>{"[\"paypa1.com\"]|1|NULL"});
  const auto listed = store_->recent_alerts(10);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ(to_json(listed->at(1)), to_json(*a1));
  EXPECT_EQ(to_json(listed->at(0)), to_json(*a2));
  EXPECT_EQ(store_->count(), 2u);
}

TEST_F(AlertChainTest, LatestIsGreatestTimeThenLastInserted) {
  ASSERT_TRUE(store_->insert_alert(verdict_at("t100-a", 100), "none"));
  const auto same_ts = store_->insert_alert(verdict_at("t100-b", 100), "none");
  ASSERT_TRUE(same_ts);
  const auto linked = store_->insert_alert(verdict_at("t200", 200), "none");
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->hash_prev, same_ts->hash_this);

  // An older alert still links to the latest one but lists after it.
  const auto older = store_->insert_alert(verdict_at("t50", 50), "none");
  ASSERT_TRUE(older);
  EXPECT_EQ(older->hash_prev, linked->hash_this);
  const auto after_older = store_->insert_alert(verdict_at("t300", 300), "none");
  ASSERT_TRUE(after_older);
  EXPECT_EQ(after_older->hash_prev, linked->hash_this);  // t50 is not the latest

  EXPECT_EQ(ids_of(store_->recent_alerts(10)),
            (std::vector<std::string>{"t300", "t200", "t100-b", "t100-a", "t50"}));
  EXPECT_EQ(ids_of(store_->recent_alerts(2)), (std::vector<std::string>{"t300", "t200"}));
  EXPECT_TRUE(store_->recent_alerts(0)->empty());
}

TEST_F(AlertChainTest, StoringAnIdAgainReplacesTheRowWithoutRewritingTheChain) {
  const auto original = store_->insert_alert(verdict_at("dup", 100), "none");
  const auto next = store_->insert_alert(verdict_at("next", 200), "none");
  ASSERT_TRUE(original && next);
  Verdict changed = verdict_at("dup", 100, "danger");
  const auto replaced = store_->insert_alert(changed, "none");
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->hash_prev, next->hash_this);
  EXPECT_EQ(store_->count(), 2u);
  const auto listed = store_->recent_alerts(10);
  ASSERT_TRUE(listed);
  EXPECT_EQ(ids_of(listed), (std::vector<std::string>{"next", "dup"}));
  EXPECT_EQ(listed->at(1).verdict.verdict, "danger");
  EXPECT_EQ(next->hash_prev, original->hash_this);  // now points at a hash no longer stored
}

TEST_F(AlertChainTest, FiltersAreExactBoundAndInclusive) {
  ASSERT_TRUE(store_->insert_alert(verdict_at("d1", 10, "danger", "phishing"), "none"));
  ASSERT_TRUE(store_->insert_alert(verdict_at("s1", 20, "suspicious", "phishing"), "none"));
  ASSERT_TRUE(store_->insert_alert(verdict_at("s2", 30, "suspicious", "all"), "none"));
  ASSERT_TRUE(store_->insert_alert(verdict_at("x", 40, "danger' OR '1'='1", "x"), "none"));

  const std::optional<std::int64_t> none_since;
  const struct {
    std::optional<std::string> verdict;
    std::optional<std::string> category;
    std::optional<std::int64_t> since;
    std::vector<std::string> ids;
  } cases[] = {
      {std::nullopt, std::nullopt, none_since, {"x", "s2", "s1", "d1"}},
      {"all", "", none_since, {"x", "s2", "s1", "d1"}},
      {"danger", std::nullopt, none_since, {"d1"}},
      {"Danger", std::nullopt, none_since, {}},
      {"suspicious", "phishing", none_since, {"s1"}},
      {"ALL", std::nullopt, none_since, {}},
      {std::nullopt, "All", none_since, {}},
      {std::nullopt, std::nullopt, 20, {"x", "s2", "s1"}},
      {"suspicious", std::nullopt, 21, {"s2"}},
      {"danger' OR '1'='1", std::nullopt, none_since, {"x"}},
  };
  for (const auto& c : cases) {
    const auto filtered = store_->filter_alerts(c.verdict, c.category, c.since, 0);
    ASSERT_TRUE(filtered) << filtered.error();
    EXPECT_EQ(ids_of(filtered), c.ids)
        << c.verdict.value_or("-") << "/" << c.category.value_or("-");
  }
}

TEST_F(AlertChainTest, FilterLimitIsAHundredByDefaultAndAtMostAThousand) {
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1005) "
      "INSERT INTO alerts SELECT 'bulk-' || i, i, 'danger', 0.9, 'c', 's', 'r', '[]', 0, "
      "'auto', 'cloud', 'm', 'none', 'p', 'h', NULL FROM n");
  const auto by_default = store_->filter_alerts(std::nullopt, std::nullopt, std::nullopt, 0);
  ASSERT_TRUE(by_default);
  EXPECT_EQ(by_default->size(), 100u);
  EXPECT_EQ(by_default->front().verdict.id, "bulk-1005");
  EXPECT_EQ(store_->filter_alerts(std::nullopt, std::nullopt, std::nullopt, 5000)->size(), 1000u);
  EXPECT_EQ(store_->filter_alerts(std::nullopt, std::nullopt, std::nullopt, 7)->size(), 7u);
  EXPECT_EQ(store_->count(), 1005u);
}

TEST_F(AlertChainTest, RowReaderToleratesBadEvidenceButNotBadColumns) {
  ASSERT_TRUE(store_->insert_alert(verdict_at("a", 1), "none"));
  for (const char* evidence : {"{\"a\":1}", "[\"ok\", 3]", "not json", "\"text\""}) {
    exec(std::string("UPDATE alerts SET evidence = '") + evidence + "'");
    const auto listed = store_->recent_alerts(1);
    ASSERT_TRUE(listed) << evidence;
    EXPECT_TRUE(listed->front().verdict.evidence.empty()) << evidence;
  }
  exec("UPDATE alerts SET confidence = 1, thumb = 'thumb-data'");  // an integer is a real
  const auto with_thumb = store_->recent_alerts(1);
  ASSERT_TRUE(with_thumb);
  EXPECT_EQ(with_thumb->front().verdict.confidence, 1.0);
  EXPECT_EQ(with_thumb->front().thumb, "thumb-data");

  exec("UPDATE alerts SET ts = 'yesterday'");
  const auto broken = store_->recent_alerts(1);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "row: column 1 (ts): expected integer, found text");
  EXPECT_FALSE(store_->filter_alerts(std::nullopt, std::nullopt, std::nullopt, 1));
  EXPECT_EQ(store_->count(), 1u);
}

TEST_F(AlertChainTest, AnUnreadableHeadRestartsTheChain) {
  ASSERT_TRUE(store_->insert_alert(verdict_at("a", 1), "none"));
  exec("UPDATE alerts SET hash_this = X'FF'");  // a blob is not text
  const auto next = store_->insert_alert(verdict_at("b", 2), "none");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->hash_prev, kZeros);
}

}  // namespace
}  // namespace sentrel::store
