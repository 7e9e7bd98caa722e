#include "platform/linux/notifier.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/posix/posix_process_runner.h"

extern char** environ;

namespace sentrel::desktop {
namespace {

bool notification_server_present() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.freedesktop.Notifications"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned != FALSE;
}

TEST(Notifier, ANotificationReachesTheServer) {
  // dunst, a real notification server, on the test's display and session bus.
  pid_t server = 0;
  char program[] = "dunst";
  char* argv[] = {program, nullptr};
  ASSERT_EQ(posix_spawnp(&server, "dunst", nullptr, nullptr, argv, environ), 0);
  for (int i = 0; i < 200 && !notification_server_present(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_TRUE(notification_server_present());

  Notifier notifier("NORVA Cybersecurity Agent");
  const auto shown = notifier.show("NORVA Cybersecurity Agent \xE2\x80\x94 Danger",
                                   "Stop and verify <b>before</b> you continue.");
  EXPECT_TRUE(shown) << shown.error();

  platform::PosixProcessRunner runner;
  std::string history;
  for (int i = 0; i < 100; ++i) {
    // dunst keeps a notification in its history once it is closed.
    (void)runner.run("dunstctl", {"close-all"});
    const auto listed = runner.run("dunstctl", {"history"});
    if (listed && listed->out.find("Danger") != std::string::npos) {
      history = listed->out;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_NE(history.find("NORVA Cybersecurity Agent \xE2\x80\x94 Danger"), std::string::npos)
      << history;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

}  // namespace
}  // namespace sentrel::desktop
