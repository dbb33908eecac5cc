/*
 * Turns the browser's passkey messages into entries of bridge.pending_passkeys and hands back
 * their results. A creation or a sign-in is validated, then goes through prompt_passkey(), which
 * checks it against an open vault, stores it and raises the event for the user. The requestId in
 * that reply is the key for the later passkey_result and passkey_cancel, which match it together
 * with the origin. A query skips the list and is answered straight from the vault.
 */
#include "qx-ffi/bridge/passkey_requests.h"

#include "qx-base/text.h"
#include "qx-ffi/bridge/passkey_vault.h"
#include "qx-model/passkey_rp.h"

namespace tindrell {
namespace {

constexpr size_t kMaxRpNameChars = 120;
constexpr size_t kMaxUserNameChars = 256;
constexpr size_t kMaxCredentialIds = 64;
constexpr size_t kMaxPendingPasskeys = 4;
constexpr std::chrono::seconds kResultLifetime{60};

/// Who asks, once the page has been found entitled to the relying party.
struct Site {
  std::string origin;
  std::string rp_id;
};

// Trailing padding is dropped first, so "AQ==" and "AQ" both give the single byte 1. A missing
// value, one that is not a string and one that does not decode all give none.
std::optional<Bytes> read_b64url(const json::Value* value) {
  if (!value || !value->is_string()) return std::nullopt;
  std::string_view text = value->get_ref<const std::string&>();
  while (text.ends_with('=')) text.remove_suffix(1);
  Result<Bytes> bytes = decode_base64(Base64::UrlSafe, text);
  return bytes ? std::optional(*std::move(bytes)) : std::nullopt;
}

std::optional<Bytes> read_b64url(const Request& request, std::string_view name) {
  return read_b64url(json::find(request.members, name));
}

// A hash of the wrong size counts as a missing one, and both callers answer bad_request.
std::optional<Bytes> read_client_data_hash(const Request& request) {
  std::optional<Bytes> hash = read_b64url(request, "clientDataHash");
  return hash && hash->size() == kClientDataHashSize ? hash : std::nullopt;
}

/// Empty when the member is missing or null; none when it is malformed.
std::optional<CredentialIds> parse_credential_ids(const Request& request, std::string_view name) {
  const json::Value* list = json::find(request.members, name);
  if (!list || list->is_null()) return CredentialIds();
  if (!list->is_array() || list->size() > kMaxCredentialIds) return std::nullopt;
  CredentialIds ids;
  for (const json::Value& element : *list) {
    std::optional<Bytes> id = read_b64url(&element);
    // One malformed id spoils the whole list. Leaving it out would weaken an exclude list, and
    // could empty an allow list, which would then allow every id.
    if (!id) return std::nullopt;
    ids.push_back(*std::move(id));
  }
  return ids;
}

bool accepts_es256(const Request& request) {
  const json::Value* list = json::find(request.members, "algorithms");
  // Only negative integers are read as signed; a huge positive one must not wrap round to -7.
  return list && list->is_array() && std::ranges::any_of(*list, [](const json::Value& each) {
           return each.type() == json::Value::value_t::number_integer && each == kCoseEs256;
         });
}

PendingPasskey new_pending(const BridgeState& bridge, PasskeyKind kind, const Site& site) {
  return {.request = {.id = new_request_id(),
                      .kind = kind,
                      .origin = site.origin,
                      .rp_id = site.rp_id,
                      .locked = bridge.core.is_locked()}};
}

Reply prompt_passkey(BridgeState& bridge, PendingPasskey pending) {
  if (!pending.request.locked) {
    // With an open vault, a request that cannot succeed is answered here and the user is not
    // asked. For a sign-in this call also fills in the choices, so it must come before the copy
    // below. A locked vault leaves both to refresh().
    if (std::optional<Reply> refusal = check_against_vault(bridge.core, pending)) return *refusal;
  }
  // The entry is moved into the list below, while the event and the reply still need its details.
  const PasskeyRequest request = pending.request;
  bridge.events.touch();
  {
    const auto waiting = bridge.pending_passkeys.lock();
    pending.created = bridge.clock.monotonic();
    std::erase_if(*waiting, [&](const PendingPasskey& each) {
      // An origin has one entry at most: a new request takes the place of its earlier one, decided
      // or not, and a poll for the earlier id then gets "cancelled".
      return each.is_old(pending.created) || each.request.origin == request.origin;
    });
    // Entries are appended, so the first is the oldest. With four waiting, a fifth pushes that one
    // out.
    if (waiting->size() >= kMaxPendingPasskeys) waiting->erase(waiting->begin());
    waiting->push_back(std::move(pending));
  }
  // Raised after the lock is released, so that a listener can take the same lock to read the list.
  bridge.events.passkey_request(request);
  return inner_reply("passkey_prompted").with("requestId", request.id);
}

Reply passkey_create(BridgeState& bridge, const Request& request, const Site& site) {
  const std::optional<Bytes> hash = read_client_data_hash(request);
  // A missing or malformed handle becomes an empty one, and valid_user_handle() decides about it
  // like any other.
  const Bytes user_handle = read_b64url(request, "userHandle").value_or(Bytes());
  const std::optional<CredentialIds> excluded = parse_credential_ids(request, "excludeCredentials");
  if (!hash || !valid_user_handle(user_handle) || !excluded) return request_error("bad_request");
  if (!accepts_es256(request)) return request_error("unsupported");

  PendingPasskey pending = new_pending(bridge, PasskeyKind::Create, site);
  // Names that are too long are cut, not refused: an rpName of 130 characters keeps its first 120.
  pending.request.rp_name = truncate_chars(request.text("rpName"), kMaxRpNameChars);
  pending.request.user_name = truncate_chars(request.text("userName"), kMaxUserNameChars);
  pending.client_data_hash = *hash;
  pending.user_handle = user_handle;
  pending.credential_ids = *excluded;
  return prompt_passkey(bridge, std::move(pending));
}

Reply passkey_get(BridgeState& bridge, const Request& request, const Site& site) {
  const std::optional<Bytes> hash = read_client_data_hash(request);
  std::optional<CredentialIds> allowed = parse_credential_ids(request, "allowCredentials");
  if (!hash || !allowed) return request_error("bad_request");
  if (const std::optional<Bytes> picked = read_b64url(request, "credentialId")) {
    // The page may name one passkey, but only within its own allow list. With A and B allowed,
    // naming B narrows the list to B, and naming C gives not_found.
    if (!allows(*allowed, *picked)) return request_error("not_found");
    allowed = CredentialIds{*picked};
  }

  PendingPasskey pending = new_pending(bridge, PasskeyKind::Get, site);
  pending.client_data_hash = *hash;
  pending.credential_ids = *allowed;
  return prompt_passkey(bridge, std::move(pending));
}

Reply passkey_query(BridgeState& bridge, const Request& request, const Site& site) {
  const std::optional<CredentialIds> allowed = parse_credential_ids(request, "allowCredentials");
  if (!allowed) return request_error("bad_request");
  const auto choices = list_passkeys(bridge.core, site.rp_id, *allowed);
  // Nothing is stored for later here, so a vault that cannot be read is reported at once.
  if (!choices) return passkey_error_code(choices.error());

  std::vector<Reply> items;
  for (const PasskeyChoice& choice : *choices) {
    items.push_back(Reply()
                        .with("credentialId", choice.credential_id)
                        .with("userName", choice.user_name)
                        .with("title", choice.title));
  }
  return inner_reply("passkeys").with("items", items);
}

/// Only the origin that made a request may fetch its result or withdraw it.
auto is_request(std::string_view id, std::string_view origin) {
  return [id, origin](const PendingPasskey& each) {
    return each.request.id == id && each.request.origin == origin;
  };
}

Reply passkey_result(BridgeState& bridge, std::string_view id, std::string_view origin) {
  const auto waiting = bridge.pending_passkeys.lock();
  std::erase_if(*waiting, [now = bridge.clock.monotonic()](const PendingPasskey& each) {
    // A decided request lives for 60 seconds from its decision, not from its arrival: settled at
    // second 100, it can be fetched at 159 and is gone at 160.
    return each.result ? now - each.settled >= kResultLifetime : each.is_old(now);
  });
  const auto found = std::ranges::find_if(*waiting, is_request(id, origin));
  // An unknown id, an expired request and one of another origin all get the same answer.
  if (found == waiting->end()) return request_error("cancelled");
  if (!found->result) return inner_reply("passkey_pending");
  // A result is handed out once. It is moved out before the entry is erased, and a second poll
  // gets "cancelled".
  Reply result = *std::move(found->result);
  waiting->erase(found);
  return result;
}

Reply passkey_cancel(BridgeState& bridge, std::string_view id, std::string_view origin) {
  // The lock is a temporary that ends with this statement, so it is free again when the event is
  // raised. The reply is the same whether or not an entry matched.
  std::erase_if(*bridge.pending_passkeys.lock(), is_request(id, origin));
  bridge.events.passkey_settled(id);
  return inner_reply("passkey_cancelled");
}

}  // namespace

Reply handle_passkey_request(BridgeState& bridge, const Request& request, const Url& page) {
  const std::string_view type = request.text("type");
  const std::string_view request_id = request.text("requestId");
  // These two name no relying party, so they are answered before the rpId check; is_request()
  // compares the origin instead.
  if (type == "passkey_result") return passkey_result(bridge, request_id, page.origin());
  if (type == "passkey_cancel") return passkey_cancel(bridge, request_id, page.origin());

  // In lower case because list_passkeys() compares ids exactly: "Example.com" would miss the
  // passkeys held for "example.com".
  const Site site{page.origin(), ascii_lower(truncate_chars(request.text("rpId"), kMaxRpIdSize))};
  if (!check_rp_origin(page, site.rp_id)) return request_error("origin_mismatch");
  if (type == "passkey_create") return passkey_create(bridge, request, site);
  if (type == "passkey_get") return passkey_get(bridge, request, site);
  if (type == "passkey_query") return passkey_query(bridge, request, site);
  return request_error("unknown_type");
}

}  // namespace tindrell
