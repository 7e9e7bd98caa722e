#include "store/egress_log.h"

#include <gtest/gtest.h>

#include "fakes/recording_app_handle.h"
#include "store/store_fixture.h"

namespace sentrel::egress_log {
namespace {

using store::AppStoreTestAccess;
using testing::FakeClock;
using testing::RecordingAppHandle;

class EgressLogTest : public store::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    app_.clock_ = std::make_unique<FakeClock>(1'700'000'000'000);
    app_.set_store(store_);
  }
  RecordingAppHandle app_;
};

TEST_F(EgressLogTest, RecordsStoreTheRowAtTheClocksTimeAndEmitIt) {
  record_egress(app_, "https://api.norva.example/api/sentrel/analyze", 48'213, "vision-x");
  record_suppressed(app_, "screen-capture", "password manager in front");

  const auto stored = store_->recent_egress(0);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 2u);
  const std::string sent =
      "{\"ts\":1700000000000,\"endpoint\":\"https://api.norva.example/api/sentrel/analyze\","
      "\"bytes\":48213,\"model\":\"vision-x\",\"suppressed\":false,\"reason\":\"\"}";
  const std::string withheld =
      "{\"ts\":1700000000000,\"endpoint\":\"screen-capture\",\"bytes\":0,\"model\":\"\","
      "\"suppressed\":true,\"reason\":\"password manager in front\"}";
  EXPECT_EQ(store::to_json(stored->at(0)), withheld);  // equal times: the later row first
  EXPECT_EQ(store::to_json(stored->at(1)), sent);

  const auto events = app_.events_named("sentrel:egress");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload, sent);
  EXPECT_EQ(events[1].payload, withheld);
}

TEST_F(EgressLogTest, WithoutAStoreTheRowIsOnlyEmitted) {
  app_.set_store(nullptr);
  ::testing::internal::CaptureStderr();
  record_egress(app_, "openrouter", 10, "m");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(app_.events_named("sentrel:egress").size(), 1u);
  EXPECT_TRUE(store_->recent_egress(0)->empty());
}

TEST_F(EgressLogTest, AStorageFailureGoesToStandardErrorAndTheRowIsStillEmitted) {
  AppStoreTestAccess::poison(*store_);
  ::testing::internal::CaptureStderr();
  record_egress(app_, "openrouter", 10, "m");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "sentrel: egress log failed: lock: poisoned lock: another task failed inside\n");
  const auto events = app_.events_named("sentrel:egress");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].json()["endpoint"], "openrouter");
}

}  // namespace
}  // namespace sentrel::egress_log
