#include "unanswering_secret_service.h"

#include <stdexcept>
#include <string>

namespace sentrel::testing {

namespace {

void refuse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
            GDBusMethodInvocation* invocation, gpointer) {
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                             "the test service refuses");
}

GVariant* no_collections(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GError**, gpointer) {
  return g_variant_new_objv(nullptr, 0);
}

[[noreturn]] void fail_with(const char* what, GError* error) {
  std::string text = std::string(what) + ": " + (error != nullptr ? error->message : "?");
  g_clear_error(&error);
  throw std::runtime_error(text);
}

}  // namespace

UnansweringSecretService::UnansweringSecretService() {
  GError* error = nullptr;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus_ == nullptr) fail_with("session bus", error);
  node_ = g_dbus_node_info_new_for_xml(
      "<node><interface name='org.freedesktop.Secret.Service'>"
      "<method name='OpenSession'><arg type='s' direction='in'/>"
      "<arg type='v' direction='in'/><arg type='v' direction='out'/>"
      "<arg type='o' direction='out'/></method>"
      "<property name='Collections' type='ao' access='read'/>"
      "</interface></node>",
      &error);
  if (node_ == nullptr) fail_with("interface", error);
  // Calls to the object are dispatched on the context that was the thread's default when
  // it was registered: this one, which runs only after start_answering().
  frozen_ = g_main_context_new();
  g_main_context_push_thread_default(frozen_);
  static const GDBusInterfaceVTable vtable{refuse, no_collections, nullptr, {}};
  registration_ = g_dbus_connection_register_object(
      bus_, "/org/freedesktop/secrets", node_->interfaces[0], &vtable, nullptr, nullptr, &error);
  g_main_context_pop_thread_default(frozen_);
  if (registration_ == 0) fail_with("register", error);
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.secrets", 4u), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) fail_with("RequestName", error);
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  if (answer != 1u) throw std::runtime_error("the Secret Service's bus name is already owned");
}

UnansweringSecretService::~UnansweringSecretService() {
  if (answering_ != nullptr) {
    g_main_loop_quit(answering_);
    answerer_.join();
    g_main_loop_unref(answering_);
  }
  if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
  if (node_ != nullptr) g_dbus_node_info_unref(node_);
  if (frozen_ != nullptr) g_main_context_unref(frozen_);
  if (bus_ != nullptr) g_object_unref(bus_);
}

void UnansweringSecretService::start_answering() {
  if (answering_ != nullptr) return;
  answering_ = g_main_loop_new(frozen_, FALSE);
  answerer_ = std::thread([loop = answering_] { g_main_loop_run(loop); });
}

}  // namespace sentrel::testing
