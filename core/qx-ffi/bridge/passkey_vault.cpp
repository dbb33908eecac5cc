/*
 * Finds, creates and uses the passkeys that the vault's items hold. Listing, replacing and signing
 * all go through find_passkeys(), which needs an unlocked view and differs only in the predicate
 * it is given. check_against_vault() runs before the user is asked and fills in the choices from
 * which a sign-in is later picked. Where a vault error has to answer the browser,
 * passkey_error_code() turns it into a code.
 */
#include "qx-ffi/bridge/passkey_vault.h"

#include "qx-ffi/bridge/logins.h"

namespace tindrell {
namespace {

struct FoundPasskey {
  Uuid item_id;
  std::string title;
  Passkey passkey;
};

/// In the order of the items' ids.
template <class Wanted>
CoreResult<std::vector<FoundPasskey>> find_passkeys(Core& core, Wanted wanted) {
  const UnlockedView vault = TRY(core.unlocked());
  std::vector<FoundPasskey> found;
  TRY(core.for_each_item(vault, [&](Item item) {
    for (Passkey& passkey : item.passkeys) {
      // The id and title are copied because several passkeys of one item may match. The passkey
      // itself can be moved, as the item is this callback's own.
      if (wanted(passkey)) found.push_back({item.id, item.title, std::move(passkey)});
    }
  }));
  return found;
}

bool has_excluded_credential(Core& core, std::string_view rp_id, const CredentialIds& excluded) {
  // Needed because allows() takes an empty list to mean every id. Without this line, a creation
  // that excludes nothing would be refused as soon as the site had one passkey.
  if (excluded.empty()) return false;
  const auto held = list_passkeys(core, rp_id, excluded);
  return held && !held->empty();
}

}  // namespace

bool allows(const CredentialIds& allowed, ByteView id) {
  const auto is_id = [id](const Bytes& each) { return std::ranges::equal(each, id); };
  return allowed.empty() || std::ranges::any_of(allowed, is_id);
}

CoreResult<std::vector<PasskeyChoice>> list_passkeys(Core& core, std::string_view rp_id,
                                                     const CredentialIds& allowed) {
  const auto qualifies = [&](const Passkey& passkey) {
    return passkey.rp_id == rp_id && allows(allowed, passkey.credential_id);
  };
  std::vector<FoundPasskey> found = TRY(find_passkeys(core, qualifies));
  std::ranges::stable_sort(found, [](const FoundPasskey& a, const FoundPasskey& b) {
    // The creation times are swapped between the sides, which reverses that part of the order
    // alone: ann from time 5 comes before ann from time 3, and both before bob. Full ties stay in
    // the order of the item ids.
    return std::pair(a.passkey.user_name.view(), b.passkey.created_at) <
           std::pair(b.passkey.user_name.view(), a.passkey.created_at);
  });

  std::vector<PasskeyChoice> choices;
  choices.reserve(found.size());
  for (const auto& [item_id, title, passkey] : found) {
    choices.push_back({to_bytes(passkey.credential_id), std::string(passkey.user_name), title});
  }
  return choices;
}

std::optional<Reply> check_against_vault(Core& core, PendingPasskey& pending) {
  PasskeyRequest& request = pending.request;
  if (request.kind == PasskeyKind::Create) {
    if (!has_excluded_credential(core, request.rp_id, pending.credential_ids)) return std::nullopt;
    return request_error("excluded");
  }
  auto choices = list_passkeys(core, request.rp_id, pending.credential_ids);
  if (!choices) return passkey_error_code(choices.error());
  if (choices->empty()) return request_error("not_found");
  request.choices = *std::move(choices);
  return std::nullopt;
}

CoreResult<Registration> create_passkey(Core& core, const PasskeyAccount& account) {
  const UnlockedView vault = TRY(core.unlocked());
  const auto now = static_cast<int64_t>(core.clock().unix_now());
  const NewPasskey made = TRY(generate_passkey(account, now));
  const auto is_replaced = [&account](const Passkey& passkey) { return account.owns(passkey); };
  const std::vector<FoundPasskey> held = TRY(find_passkeys(core, is_replaced));

  const std::string site(account.rp_id);
  // Built even when it may not be needed, since its id is the target if no item holds a passkey of
  // the account.
  const Item fresh = new_login_item(site, "https://" + site, now);
  const auto add_passkey = [&](std::optional<Item> stored) {
    // Under the fresh id nothing is stored yet, so the new login is the base. An item that exists
    // keeps its other contents, and its user name unless that is empty.
    Item item = std::move(stored).value_or(fresh);
    if (item.username.value_or("").empty() && !account.user_name.empty()) {
      item.username = account.user_name;
    }
    // The old passkeys go before the new one is added, so the predicate never meets the new one.
    std::erase_if(item.passkeys, is_replaced);
    item.passkeys.push_back(made.passkey);
    return item;
  };
  // If several items hold one, the first by item id is changed. The registration is returned only
  // after this succeeds, so the site gets no public key whose passkey was not stored.
  TRY(core.change_item(vault, held.empty() ? fresh.id : held.front().item_id, add_passkey));
  return made.registration;
}

CoreResult<Assertion> get_assertion(Core& core, ByteView credential_id, std::string_view rp_id,
                                    ByteView client_data_hash) {
  const auto is_chosen = [credential_id](const Passkey& passkey) {
    return std::ranges::equal(passkey.credential_id, credential_id);
  };
  const std::vector<FoundPasskey> found = TRY(find_passkeys(core, is_chosen));
  // A choice carries only the id, user name and title, so the passkey is looked up again. It may
  // have been removed since the choices were listed.
  if (found.empty()) return fail(CoreError::NotFound);
  return sign_assertion(found.front().passkey, rp_id, client_data_hash);
}

Reply passkey_error_code(const CoreError& error) {
  switch (error.kind) {
    case CoreError::Locked:
    case CoreError::NoAccount: return request_error("locked");
    case CoreError::Invalid: return request_error("bad_request");
    case CoreError::NotFound: return request_error("not_found");
    default: return request_error("internal");
  }
}

}  // namespace tindrell
