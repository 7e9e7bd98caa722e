#include "fakes/stored_state.h"

#include <gtest/gtest.h>

#include "store/keychain_items.h"

namespace sentrel::testing {

void sign_in(platform::Keychain& keychain, const std::string& token, const std::string& email,
             const std::string& name) {
  EXPECT_TRUE(keychain.set(auth::kBearerToken, token));
  EXPECT_TRUE(keychain.set(auth::kAccountEmail, email));
  EXPECT_TRUE(keychain.set(auth::kAccountName, name));
}

void change_settings(platform::Keychain& keychain,
                     const std::function<void(store::SentrelSettings&)>& change) {
  store::SentrelSettings settings = store::load_settings(keychain);
  change(settings);
  EXPECT_TRUE(store::save_settings(keychain, settings));
}

store::Verdict sample_verdict(const std::string& id, std::uint64_t ts, const std::string& word,
                              const std::string& category) {
  store::Verdict v;
  v.id = id;
  v.ts = ts;
  v.verdict = word;
  v.confidence = 0.9;
  v.category = category;
  v.summary = "summary " + id;
  v.recommended_action = "close it";
  v.source = "auto";
  v.engine = "cloud";
  v.model = "m";
  return v;
}

}  // namespace sentrel::testing
