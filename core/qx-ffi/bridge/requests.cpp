/*
 * Routes each request of a paired browser by its type, and answers those about logins itself.
 * Apart from hello, a request needs an origin that request_origin() accepts before the vault is
 * consulted. A query lists the page's logins without passwords; fill and totp then name one by
 * itemId, which check_item_origin() looks up afresh among the page's matches. Saves and passkeys
 * go to their own handlers along with the parsed page.
 */
#include "qx-ffi/bridge/requests.h"

#include "qx-ffi/bridge/logins.h"
#include "qx-ffi/bridge/passkey_requests.h"
#include "qx-ffi/bridge/saves.h"
#include "qx-model/providers.h"

namespace tindrell {
namespace {

Reply core_error_code(const CoreError& error) {
  switch (error.kind) {
    case CoreError::Locked:
    case CoreError::NoAccount: return request_error("locked");
    // The same code as for an item that is not among the page's matches, so the browser cannot
    // tell the two cases apart.
    case CoreError::NotFound: return request_error("origin_mismatch");
    default: return request_error("internal");
  }
}

/// A browser never reports an origin with a user name or password, so one that has them is a trick.
std::optional<Url> request_origin(const Request& request) {
  Result<Url> url = Url::parse(request.text("origin"));
  // Later handlers build on this limit: handle_passkey_request() expects an http or https page.
  if (!url || (url->scheme != "https" && url->scheme != "http")) return std::nullopt;
  if (!url->username.empty() || !url->password.empty()) return std::nullopt;
  return *std::move(url);
}

// Tells only whether the login has a one-time code, not the code itself. The signInWith member is
// left out, not set to null, when there is no such account.
Reply identity_row(const Item& login) {
  Reply row = Reply()
                  .with("id", login.id)
                  .with("title", login.title)
                  .with("username", login.username.value_or(""))
                  .with("totp", login.totp.has_value());
  if (!login.sign_in_with) return row;
  const auto& [provider, account] = *login.sign_in_with;
  const Reply sign_in_with = Reply()
                                 .with("provider", provider)
                                 .with("providerName", provider_name(provider))
                                 .with("account", account);
  return std::move(row).with("signInWith", sign_in_with);
}

Reply query(BridgeState& bridge, const Url& page) {
  const CoreResult<std::vector<Item>> logins = match_logins(bridge.core, page);
  if (!logins) return core_error_code(logins.error());
  std::vector<Reply> rows;
  for (const Item& login : *logins) rows.push_back(identity_row(login));
  return inner_reply("identities").with("items", rows);
}

/// The item that a request names. It is taken from the page's matches, so that the very version
/// whose addresses were checked is the one handed out.
Result<Item, Reply> check_item_origin(BridgeState& bridge, const Request& request,
                                      const Url& page) {
  const std::string_view id = request.text("itemId");
  if (id.empty()) return fail(request_error("bad_request"));
  bridge.events.touch();
  // The vault's error is turned into a reply here, so fill() and one_time_code() can return it
  // unchanged.
  std::vector<Item> logins = TRY(map_error(match_logins(bridge.core, page), core_error_code));
  for (Item& login : logins) {
    // Compared as text, so a malformed itemId needs no parsing of its own: it matches no login and
    // ends as origin_mismatch.
    if (to_string(login.id) == id) return std::move(login);
  }
  return fail(request_error("origin_mismatch"));
}

Reply fill(BridgeState& bridge, const Request& request, const Url& page) {
  const Result<Item, Reply> login = check_item_origin(bridge, request, page);
  if (!login) return login.error();
  // A login without a user name or password still gives a credential, with that member empty.
  return inner_reply("credential")
      .with("username", login->username.value_or(""))
      .with("password", login->password.value_or(SecretText()));
}

Reply one_time_code(BridgeState& bridge, const Request& request, const Url& page) {
  const Result<Item, Reply> login = check_item_origin(bridge, request, page);
  if (!login) return login.error();
  if (!login->totp) return request_error("bad_request");
  // The code follows Unix time, unlike the ages of waiting requests, which use the monotonic
  // clock. A login without a secret and one whose code cannot be computed both give bad_request.
  const auto due = totp_code(*login->totp, bridge.clock.unix_now());
  if (!due) return request_error("bad_request");
  return inner_reply("totp")
      .with("code", due->code)
      .with("secondsRemaining", due->seconds_remaining);
}

}  // namespace

Reply handle_request(BridgeState& bridge, const Request& request) {
  const std::optional<std::string_view> type = json::find_text(request.members, "type");
  // Answered before the origin is looked at, so hello works without a page. A missing type is
  // unequal to any text and falls through to bad_request.
  if (type == "hello") {
    return inner_reply("hello").with("version", kBridgeVersion).with("paired", true);
  }
  const std::optional<Url> page = request_origin(request);
  if (!type || !page) return request_error("bad_request");

  if (type == "query") return query(bridge, *page);
  if (type == "fill") return fill(bridge, request, *page);
  if (type == "totp") return one_time_code(bridge, request, *page);
  if (type == "save") return request_save(bridge, request, *page);
  if (type == "save_sign_in") return request_sign_in_save(bridge, request, *page);
  // The prefix alone decides, so that handler also has to refuse passkey types it does not know.
  if (type->starts_with("passkey_")) return handle_passkey_request(bridge, request, *page);
  return request_error("unknown_type");
}

}  // namespace tindrell
