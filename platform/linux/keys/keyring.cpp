/*
 * Stores 32-byte keys as base64 items in the user's default Secret Service keyring and reads them
 * back. Each public function makes one `Call` and passes it through all its steps, which share its
 * time limit and its single error slot. Reading and adding both open a service session, after a
 * plain D-Bus query has shown that a default keyring exists. Since no step clears the error slot,
 * a step that fills it must end the call.
 */
#include "platform/linux/keys/keyring.h"

#include <libsecret/secret.h>

#include "platform/linux/bus.h"
#include "platform/linux/deadline.h"
#include "qx-base/base64.h"
#include "qx-base/uuid.h"

namespace tindrell::platform {
namespace {

using Attributes = Handle<GHashTable, g_hash_table_unref>;
using Value = Handle<SecretValue, secret_value_unref>;

// Deleter for a search result: frees the list nodes and drops the reference held on each item.
void free_items(GList* items) {
  g_list_free_full(items, g_object_unref);
}

// Bounds a whole `Call`, not each step, so connecting, searching and loading several keys share
// these five seconds.
constexpr std::chrono::seconds kTimeLimit{5};
constexpr const char* kLabel = "Tindrell data protection key";
constexpr const char* kApplication = "tindrell";
constexpr const char* kLocked = "the keyring is locked";

// Without the flag that ignores schema names, the name takes part in every search, so changing it
// would hide the keys already stored.
const SecretSchema kSchema = {
    "app.tindrell.DataProtection",
    SECRET_SCHEMA_NONE,
    {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"id", SECRET_SCHEMA_ATTRIBUTE_STRING}}};

/// One conversation with the service, under one time limit.
class Call {
 public:
  // The default context belongs to the thread, so a `Call` must be made and destroyed on the same
  // one.
  Call() { g_main_context_push_thread_default(context_.get()); }
  // Runs what is still queued, without waiting for more, before the context is popped. The public
  // functions declare their `Call` first, so it is destroyed last and also handles clean-ups
  // queued when the service and items were released.
  ~Call() {
    while (g_main_context_iteration(context_.get(), FALSE)) {}
    g_main_context_pop_thread_default(context_.get());
    g_clear_error(&error_);
  }

  GCancellable* cancellable() const { return deadline_.cancellable(); }
  GError** error() { return &error_; }

  bool timed_out() const { return deadline_.passed(); }
  bool failed() const { return error_ != nullptr; }
  bool failed_with(GDBusError code) const { return g_error_matches(error_, G_DBUS_ERROR, code); }

  // The time limit is tested first, because a cancelled operation sets an error too and its text
  // would hide the real cause. The message is read only when there is an error.
  std::string failure() const {
    if (timed_out() || !failed()) return "the keyring does not answer";
    return std::string("the keyring failed: ") + error_->message;
  }

 private:
  /// Takes the signals and clean-ups that GLib would otherwise send to the window's thread.
  Handle<GMainContext, g_main_context_unref> context_{g_main_context_new()};
  Deadline deadline_{kTimeLimit};
  GError* error_ = nullptr;
};

Result<bool> has_default_keyring(Call& call) {
  const std::optional<std::string> address = session_bus_address();
  if (!address) return false;
  const Object<GDBusConnection> bus = connect_to_bus(address->c_str(), call.cancellable());
  // A missing connection means "no keyring" only while time remains; after the limit nothing is
  // known, so it becomes an error.
  if (!bus && call.timed_out()) return fail(call.failure());
  if (!bus) return false;

  const Variant reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets",
      "org.freedesktop.Secret.Service", "ReadAlias",
      g_variant_new("(s)", SECRET_COLLECTION_DEFAULT), G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, -1, call.cancellable(), call.error()));
  // Nobody owns or can start the service, which is an ordinary "no". This must precede the null
  // test below, since the reply is null here as well.
  if (call.failed_with(G_DBUS_ERROR_SERVICE_UNKNOWN)) return false;
  if (!reply) return fail(call.failure());

  const char* path = nullptr;
  // `&o` borrows the path from `reply`, so it is valid only while that lives. The service answers
  // "/" when the alias names no collection.
  g_variant_get(reply.get(), "(&o)", &path);
  return std::string_view(path) != "/";
}

/// A new session each time, so that a restarted service is found again.
Result<Object<SecretService>> open_service(Call& call) {
  if (!TRY(has_default_keyring(call))) return fail("no keyring is available");
  Object<SecretService> service(secret_service_open_sync(
      SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, call.cancellable(), call.error()));
  if (!service) return fail(call.failure());
  return service;
}

Result<Object<SecretCollection>> unlocked_default_keyring(SecretService* service, Call& call) {
  Object<SecretCollection> keyring(
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                       call.cancellable(), call.error()));
  if (!keyring) return fail(call.failure());
  // Reads the lock state and reports it, without asking the service to unlock, as that could
  // prompt.
  if (secret_collection_get_locked(keyring.get())) return fail(kLocked);
  return keyring;
}

// The search does not load secrets, so each item's is fetched here. Text that is not base64, or
// that decodes to a length other than 32 bytes, counts as damage.
Result<Secret<32>> read_key(SecretItem* item, Call& call) {
  if (!secret_item_load_secret_sync(item, call.cancellable(), call.error())) {
    return fail(call.failure());
  }
  const Value value(secret_item_get_secret(item));
  gsize size = 0;
  const char* text = value ? secret_value_get(value.get(), &size) : "";
  const auto bytes = decode_base64<SecretBytes>(Base64::Standard, {text, size});
  const auto key = bytes ? to_fixed<Secret<32>>(*bytes) : std::nullopt;
  if (!key) return fail("the key in the keyring is damaged");
  return *key;
}

}  // namespace

Result<bool> keyring_exists() {
  Call call;
  return has_default_keyring(call);
}

Result<std::vector<Secret<32>>> read_keyring_keys() {
  Call call;
  const Object<SecretService> service = TRY(open_service(call));
  const Attributes ours(secret_attributes_build(&kSchema, "application", kApplication, nullptr));
  // Asks for all matches, as the default is just the first, and not for unlocking, so locked items
  // come back still locked.
  const Handle<GList, free_items> items(secret_service_search_sync(
      service.get(), &kSchema, ours.get(), SECRET_SEARCH_ALL, call.cancellable(), call.error()));
  // A null list stands for both "nothing found" and "failed", so the error slot decides.
  if (call.failed()) return fail(call.failure());

  // Some services hide the items of a locked keyring, which must not pass for an empty one.
  if (!items) TRY(unlocked_default_keyring(service.get(), call));

  std::vector<Secret<32>> keys;
  for (const GList* node = items.get(); node != nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    // Locked items are skipped, but one unlocked item that cannot be read fails the whole call.
    if (!secret_item_get_locked(item)) keys.push_back(TRY(read_key(item, call)));
  }
  // With two items and one locked, the other key is returned; with both locked, this is an error
  // and not an empty list.
  if (items && keys.empty()) return fail(kLocked);
  return keys;
}

Result<void> add_keyring_key(const Secret<32>& key) {
  Call call;
  const Object<SecretService> service = TRY(open_service(call));
  const Object<SecretCollection> keyring = TRY(unlocked_default_keyring(service.get(), call));

  // Reading searches by application alone. The fresh id only makes each item's attributes differ,
  // so that two keys can stand side by side.
  const Attributes attributes(secret_attributes_build(&kSchema, "application", kApplication, "id",
                                                      new_request_id().c_str(), nullptr));
  const auto text = encode_base64<SecretText>(Base64::Standard, key);
  const Value value(secret_value_new(text.view().data(), std::ssize(text), "text/plain"));
  const Object<SecretItem> item(
      secret_item_create_sync(keyring.get(), &kSchema, attributes.get(), kLabel, value.get(),
                              SECRET_ITEM_CREATE_NONE, call.cancellable(), call.error()));
  if (!item) return fail(call.failure());
  return {};
}

}  // namespace tindrell::platform
