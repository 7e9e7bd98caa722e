#include "platform/desktop_shell.h"
#include "platform/linux/gtk_shell.h"
#include "platform/linux/secret_service_keychain.h"

namespace sentrel::platform {

std::unique_ptr<DesktopShell> make_desktop_shell() {
  return std::make_unique<desktop::GtkShell>(std::make_unique<SecretServiceKeychain>());
}

}  // namespace sentrel::platform
