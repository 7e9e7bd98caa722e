#include "shell/legacy_sign_in.h"

#include "cloud/account.h"
#include "cloud/service_requests.h"
#include "store/settings.h"

namespace sentrel::lib {

void move_legacy_sign_in(platform::Keychain& keychain) {
  const auto moved = auth::migrate_legacy_auth(keychain);
  if (!moved) return;
  const auto settings = store::load_settings(keychain);
  // The check cycle refreshes or signs out later when the service refuses the moved token.
  const auto fresh = analyze::refresh_token(settings.proxy_url, *moved);
  if (!fresh) return;
  // The service's answer stands as it is, an empty token included: writing it empty
  // removes the item, as the check cycle's own refresh does.
  auto account = auth::load_auth(keychain);
  account.token = *fresh;
  // A refused write ends the sequence; start-up goes on either way.
  (void)auth::save_account(keychain, account);
}

}  // namespace sentrel::lib
