#include <gtest/gtest.h>

#include "store/store_fixture.h"
#include "util/utf8.h"

namespace sentrel::store {
namespace {

using ChatTest = StoreTest;

std::string repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

std::vector<std::string> session_ids(const Result<std::vector<ChatSession>>& sessions) {
  std::vector<std::string> ids;
  if (sessions) {
    for (const auto& s : *sessions) ids.push_back(s.id);
  }
  return ids;
}

TEST_F(ChatTest, DefaultSessionIsCreatedOnceThenTheMostRecentlyUpdated) {
  const auto first = store_->chat_default_session();
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->size(), 36u);
  EXPECT_EQ(store_->chat_default_session(), first);
  const auto listed = store_->chat_sessions();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().title, "");
  EXPECT_EQ(listed->front().created_at, listed->front().updated_at);
  EXPECT_EQ(listed->front().message_count, 0u);

  const auto second = store_->chat_new_session();
  ASSERT_TRUE(second);
  ASSERT_TRUE(store_->chat_append(*first, "user", "hello", 9'000'000'000'000));
  EXPECT_EQ(store_->chat_default_session(), first);
}

TEST_F(ChatTest, TitlesAreTheFirst64CharactersOfTheFirstUserMessage) {
  const struct {
    std::string content;
    std::string title;
  } cases[] = {
      {repeat("a", 64), repeat("a", 64)},
      {repeat("a", 65), repeat("a", 64) + "\xe2\x80\xa6"},
      {repeat("\xc3\xa9", 64), repeat("\xc3\xa9", 64)},
      {repeat("\xf0\x9f\x94\x92", 70), repeat("\xf0\x9f\x94\x92", 64) + "\xe2\x80\xa6"},
      {"  \n leading blanks stay", "  \n leading blanks stay"},
  };
  for (const auto& c : cases) {
    const auto session = store_->chat_new_session();
    ASSERT_TRUE(session);
    ASSERT_TRUE(store_->chat_append(*session, "user", c.content, 10));
    const auto titles = rows("SELECT title FROM chat_sessions WHERE id = '" + *session + "'");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.front(), c.title);
    EXPECT_LE(util::char_count(titles.front()), 65u);
  }
}

TEST_F(ChatTest, OnlyTheFirstNonEmptyUserMessageTitlesButEveryMessageTouches) {
  const auto id = store_->chat_new_session();
  ASSERT_TRUE(id);
  const auto title_and_updated = [&] {
    return rows("SELECT title, updated_at FROM chat_sessions WHERE id = '" + *id + "'");
  };
  ASSERT_TRUE(store_->chat_append(*id, "assistant", "Welcome", 100));
  EXPECT_EQ(title_and_updated(), std::vector<std::string>{"|100"});
  ASSERT_TRUE(store_->chat_append(*id, "user", "", 200));
  EXPECT_EQ(title_and_updated(), std::vector<std::string>{"|200"});
  ASSERT_TRUE(store_->chat_append(*id, "User", "not the user role", 250));
  EXPECT_EQ(title_and_updated(), std::vector<std::string>{"|250"});
  ASSERT_TRUE(store_->chat_append(*id, "user", "First question", 300));
  ASSERT_TRUE(store_->chat_append(*id, "user", "Second question", 400));
  EXPECT_EQ(title_and_updated(), std::vector<std::string>{"First question|400"});
}

TEST_F(ChatTest, SessionListKeepsOnlyTheNewestEmptySession) {
  const auto older = store_->chat_new_session();
  const auto empty_old = store_->chat_new_session();
  ASSERT_TRUE(older && empty_old);
  ASSERT_TRUE(store_->chat_append(*older, "user", "hi", 100));
  exec("UPDATE chat_sessions SET updated_at = 50 WHERE id = '" + *empty_old + "'");
  const auto fresh = store_->chat_new_session();  // created now, so the newest
  ASSERT_TRUE(fresh);

  const auto listed = store_->chat_sessions();
  EXPECT_EQ(session_ids(listed), (std::vector<std::string>{*fresh, *older}));
  EXPECT_EQ(listed->at(1).message_count, 1u);
  EXPECT_EQ(listed->at(1).title, "hi");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM chat_sessions"), std::vector<std::string>{"3"});
}

TEST_F(ChatTest, RecentReturnsTheNewestInChronologicalOrder) {
  const auto id = store_->chat_new_session();
  ASSERT_TRUE(id);
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(store_->chat_append(*id, i % 2 ? "assistant" : "user", "m" + std::to_string(i),
                                    1000 + static_cast<std::uint64_t>(i)));
  }
  const auto recent = store_->chat_recent(*id, 80);
  ASSERT_TRUE(recent);
  ASSERT_EQ(recent->size(), 80u);
  EXPECT_EQ(recent->front().content, "m20");
  EXPECT_EQ(recent->back().content, "m99");
  EXPECT_EQ(recent->back().ts, 1099u);

  // Equal times: the later-inserted message is the newer one.
  const auto tie = store_->chat_new_session();
  ASSERT_TRUE(store_->chat_append(*tie, "user", "first", 5));
  ASSERT_TRUE(store_->chat_append(*tie, "assistant", "second", 5));
  const auto last_one = store_->chat_recent(*tie, 1);
  ASSERT_TRUE(last_one);
  ASSERT_EQ(last_one->size(), 1u);
  EXPECT_EQ(last_one->front().content, "second");
}

TEST_F(ChatTest, ClearKeepsTheSessionWhileDeleteAndClearAllRemoveIt) {
  const auto a = store_->chat_new_session();
  const auto b = store_->chat_new_session();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(store_->chat_append(*a, "user", "about a", 100));
  ASSERT_TRUE(store_->chat_append(*b, "user", "about b", 200));

  ASSERT_TRUE(store_->chat_clear(*b));  // b is the most recently updated
  auto listed = store_->chat_sessions();
  ASSERT_EQ(session_ids(listed), (std::vector<std::string>{*b, *a}));
  EXPECT_EQ(listed->front().message_count, 0u);
  EXPECT_EQ(listed->front().title, "about b");

  ASSERT_TRUE(store_->chat_append(*a, "user", "again", 300));
  EXPECT_EQ(session_ids(store_->chat_sessions()), std::vector<std::string>{*a});  // b drops out
  ASSERT_TRUE(store_->chat_append(*b, "user", "back", 400));
  EXPECT_EQ(session_ids(store_->chat_sessions()), (std::vector<std::string>{*b, *a}));

  ASSERT_TRUE(store_->chat_delete_session(*a));
  ASSERT_TRUE(store_->chat_delete_session("no-such-session"));
  EXPECT_TRUE(store_->chat_recent(*a, 80)->empty());
  EXPECT_EQ(session_ids(store_->chat_sessions()), std::vector<std::string>{*b});

  ASSERT_TRUE(store_->chat_clear_all());
  EXPECT_TRUE(store_->chat_sessions()->empty());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM chat_messages"), std::vector<std::string>{"0"});
}

TEST_F(ChatTest, MessagesForAnUnknownSessionAreStoredButNoSessionAppears) {
  ASSERT_TRUE(store_->chat_append("ghost", "user", "boo", 1));
  const auto recent = store_->chat_recent("ghost", 80);
  ASSERT_TRUE(recent);
  ASSERT_EQ(recent->size(), 1u);
  EXPECT_EQ(recent->front().content, "boo");
  EXPECT_TRUE(store_->chat_sessions()->empty());
}

}  // namespace
}  // namespace sentrel::store
