/*
 * Keeps a browser's offers to save a password or a sign-in account until the user decides, and
 * writes the accepted ones into a login. Both kinds of request answer "saved" when a readable
 * vault already holds the same, and otherwise pass through queue_save() into bridge.pending_saves.
 * pending_saves() lists what waits, and resolve_save() stores or drops one. Whether an offer has a
 * provider tells the two kinds apart, and decides which login is updated and which field is
 * written.
 */
#include "qx-ffi/bridge/saves.h"

#include "qx-base/text.h"
#include "qx-ffi/bridge/logins.h"
#include "qx-model/providers.h"

namespace tindrell {
namespace {

constexpr size_t kMaxUsernameChars = 512;
constexpr size_t kMaxPasswordChars = 4096;
constexpr size_t kMaxPendingSaves = 8;
constexpr std::chrono::seconds kSaveLifetime{600};

// Lower-case ASCII letters, digits and hyphens pass: "my-id2" does, "My_id" does not.
bool valid_provider_id(std::string_view id) {
  return std::ranges::all_of(
      id, [](char c) { return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-'; });
}

std::string site_title(const Url& page) {
  constexpr std::string_view kPrefix = "www.";
  std::string_view host = page.host->text;
  while (host.starts_with(kPrefix)) host.remove_prefix(kPrefix.size());
  return std::string(host);
}

/// A damaged item must neither keep a password out of the vault nor hide the login it belongs to.
CoreResult<std::vector<Item>> readable_logins(Core& core, const Url& page) {
  return match_logins(core, page, Unreadable::Skip);
}

/// An offer is never refused, so a vault that is locked or out of reach counts as empty.
std::vector<Item> known_logins(Core& core, const Url& page) {
  return readable_logins(core, page).value_or(std::vector<Item>());
}

// A login without a user name matches an empty one, and the first match wins. The pointer leads
// into the given vector and is valid only as long as that is; find_login() therefore returns a
// copy.
const Item* with_username(const std::vector<Item>& logins, std::string_view username) {
  const auto found = std::ranges::find_if(
      logins, [username](const Item& login) { return login.username.value_or("") == username; });
  return found == logins.end() ? nullptr : &*found;
}

std::optional<Item> find_login(Core& core, const PendingSave& offer) {
  const std::vector<Item> logins = known_logins(core, offer.page);
  const Item* login = with_username(logins, offer.username);
  return login ? std::optional(*login) : std::nullopt;
}

SaveRequest save_request(const PendingSave& offer, bool update) {
  SaveRequest request{offer.id, offer.page.origin(), offer.username, update};
  if (offer.provider) request.provider = provider_name(*offer.provider);
  return request;
}

void drop_expired(std::vector<PendingSave>& offers, const Clock& clock) {
  std::erase_if(offers, [now = clock.monotonic()](const PendingSave& offer) {
    // An offer made at second 100 is gone from second 700 on.
    return now - offer.created >= kSaveLifetime;
  });
}

Reply queue_save(BridgeState& bridge, PendingSave offer, bool update) {
  offer.id = new_request_id();
  offer.created = bridge.clock.monotonic();
  // Made before the offer is moved into the list, because the comparison below and the event both
  // use it.
  const SaveRequest request = save_request(offer, update);
  {
    const auto offers = bridge.pending_saves.lock();
    drop_expired(*offers, bridge.clock);
    std::erase_if(*offers, [&](const PendingSave& each) {
      // One offer per origin and user name: a second try for ann with another password replaces
      // the first, so the user is asked about the latest only.
      return each.page.origin() == request.origin && each.username == request.username;
    });
    // The oldest offer stands first, and a ninth one pushes it out.
    if (offers->size() >= kMaxPendingSaves) offers->erase(offers->begin());
    offers->push_back(std::move(offer));
  }
  // Raised outside the lock, which pending_saves() and resolve_save() take as well.
  bridge.events.save_request(request);
  return inner_reply("save_prompted");
}

/// The id of the login that an offer updates; none when it makes a new one.
CoreResult<std::optional<Uuid>> choose_login(Core& core, const PendingSave& offer) {
  if (!offer.provider) {
    // A password goes only to a login with exactly this user name; otherwise it makes a new one.
    const std::vector<Item> logins = TRY(readable_logins(core, offer.page));
    const Item* login = with_username(logins, offer.username);
    return login ? std::optional(login->id) : std::nullopt;
  }
  const std::vector<Item> logins = TRY(match_logins(core, offer.page));
  // An empty name must not be looked up, as it would match a login that merely has no user name.
  const Item* named = offer.username.empty() ? nullptr : with_username(logins, offer.username);
  if (named) return named->id;
  // A sole login without a sign-in account takes the offer even under another name: with only bob
  // stored, an offer for ann is added to bob's login. With two logins and no match by name, a new
  // one is made.
  if (logins.size() == 1 && !logins.front().sign_in_with) return logins.front().id;
  return std::nullopt;
}

CoreResult<void> store_offer(BridgeState& bridge, const PendingSave& offer) {
  const auto name = offer.username.empty() ? std::nullopt : std::optional(offer.username);
  const auto now = static_cast<int64_t>(bridge.clock.unix_now());
  Item fresh = new_login_item(site_title(offer.page), offer.page.origin(), now);
  fresh.username = name;

  // Chosen at the time of acceptance, not when the offer came, since the vault may have been
  // locked then or have changed since.
  const Uuid id = TRY(choose_login(bridge.core, offer)).value_or(fresh.id);
  const UnlockedView vault = TRY(bridge.core.unlocked());
  return bridge.core.change_item(vault, id, [&](std::optional<Item> stored) {
    // An existing login keeps all its other fields, its user name included; only the sign-in
    // account or the password is replaced.
    Item login = std::move(stored).value_or(fresh);
    if (offer.provider) {
      login.sign_in_with = SignInWith{*offer.provider, name};
    } else {
      login.password = offer.password;
    }
    return login;
  });
}

}  // namespace

Reply request_save(BridgeState& bridge, const Request& request, const Url& page) {
  PendingSave offer{.page = page,
                    .username = std::string(request.text("username")),
                    .password = request.password};
  if (count_chars(offer.username) > kMaxUsernameChars || offer.password.empty() ||
      count_chars(offer.password) > kMaxPasswordChars) {
    return request_error("bad_request");
  }
  // With a locked vault no login is found, and the offer is queued as a new one. pending_saves()
  // works this out again each time it lists the offer.
  const std::optional<Item> login = find_login(bridge.core, offer);
  if (login && login->password == offer.password) return inner_reply("saved");
  return queue_save(bridge, std::move(offer), login.has_value());
}

Reply request_sign_in_save(BridgeState& bridge, const Request& request, const Url& page) {
  const std::optional<SignInWith> offered = normal_sign_in(
      SignInWith{std::string(request.text("provider")), std::string(request.text("account"))});
  if (!offered || !valid_provider_id(offered->provider)) return request_error("bad_request");

  const auto holds_offer = [&offered](const Item& login) {
    const std::optional<SignInWith>& held = login.sign_in_with;
    return held && held->provider == offered->provider &&
           (!offered->account || held->account == offered->account);
  };
  if (std::ranges::any_of(known_logins(bridge.core, page), holds_offer)) {
    return inner_reply("saved");
  }
  PendingSave offer{
      .page = page, .username = offered->account.value_or(""), .provider = offered->provider};
  return queue_save(bridge, std::move(offer), false);
}

std::vector<SaveRequest> pending_saves(BridgeState& bridge) {
  // The offers are copied and the lock released before the vault is searched for each of them.
  const std::vector<PendingSave> offers = [&bridge] {
    const auto waiting = bridge.pending_saves.lock();
    drop_expired(*waiting, bridge.clock);
    return *waiting;
  }();
  std::vector<SaveRequest> requests;
  requests.reserve(offers.size());
  for (const PendingSave& offer : offers) {
    // An offer with a provider is shown as new, as it was when queued, and needs no search.
    requests.push_back(save_request(offer, !offer.provider && find_login(bridge.core, offer)));
  }
  return requests;
}

Result<void> resolve_save(BridgeState& bridge, std::string_view id, bool accept) {
  // Held until the offer is stored, so that it cannot be accepted twice meanwhile.
  const auto offers = bridge.pending_saves.lock();
  const auto offer = std::ranges::find(*offers, id, &PendingSave::id);
  if (offer == offers->end()) return fail("This save request expired.");
  if (accept) {
    if (bridge.core.is_locked()) return fail("Unlock Tindrell to save.");
    // A failure returns here, before the offer is erased, so the user can try again. Declining
    // skips this block and works with a locked vault too.
    TRY(as_text(store_offer(bridge, *offer)));
  }
  offers->erase(offer);
  return {};
}

}  // namespace tindrell
