#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app_state.h"
#include "fakes/recording_app_handle.h"
#include "fakes/stored_state.h"
#include "fakes/temp_home.h"
#include "store/app_store.h"
#include "store/records.h"

namespace sentrel::testing {

// A temporary HOME, a recording application handle and a store opened in that HOME.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = store::AppStore::open();
    ASSERT_TRUE(opened) << opened.error();
    store_ = *opened;
    app_.set_store(store_);
  }

  // Stores the keychain items of a signed-in account.
  void sign_in(const std::string& token = "tok-1", const std::string& email = "ana@example.com",
               const std::string& name = "Ana") {
    testing::sign_in(app_.keychain(), token, email, name);
  }

  static store::Verdict verdict(const std::string& id, std::uint64_t ts,
                                const std::string& word = "danger",
                                const std::string& category = "phishing") {
    return sample_verdict(id, ts, word, category);
  }

  store::AlertRecord insert(const store::Verdict& v) {
    auto stored = store_->insert_alert(v, "none");
    EXPECT_TRUE(stored) << stored.error();
    return stored.value_or(store::AlertRecord{});
  }

  TempHome home_;
  RecordingAppHandle app_;
  std::shared_ptr<store::AppStore> store_;
};

}  // namespace sentrel::testing
