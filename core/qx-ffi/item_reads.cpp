/*
 * Opens sealed items from the store, singly or in a scan, and builds the sorted list of summaries.
 * Every path decrypts through `open_item_row` with the keys of an `UnlockedView`, so a lock that
 * comes midway does not disturb a read.
 */
#include <fmt/format.h>

#include <deque>
#include <numeric>

#include "qx-base/unicode.h"
#include "qx-ffi/core.h"

namespace tindrell {
namespace {

/// Sorts small keys instead of whole summaries. The lower-case titles share one buffer, and the
/// position settles ties.
std::vector<ItemSummary> in_display_order(std::deque<ItemSummary> summaries) {
  std::string titles;
  // Only an estimate, since lower case can take a different number of bytes. The real ends are
  // recorded for the same reason.
  titles.reserve(std::transform_reduce(summaries.begin(), summaries.end(), size_t{0}, std::plus(),
                                       [](const ItemSummary& each) { return each.title.size(); }));
  std::vector<size_t> ends;
  ends.reserve(summaries.size());
  for (const ItemSummary& summary : summaries) {
    append_lower(titles, summary.title);
    ends.push_back(titles.size());
  }
  std::vector<std::tuple<bool, std::string_view, size_t>> keys;
  keys.reserve(summaries.size());
  // "Bob" and "al" give the buffer "bobal" and the ends 3 and 5, so the second title starts at 3
  // and has length 2. The views are cut only now, because appending could have moved the buffer.
  for (size_t position = 0, start = 0; position < ends.size(); start = ends[position++]) {
    const std::string_view title = std::string_view(titles).substr(start, ends[position] - start);
    // False sorts before true, hence the negation to put favourites first.
    keys.emplace_back(!summaries[position].favorite, title, position);
  }
  std::ranges::sort(keys);
  std::vector<ItemSummary> sorted;
  sorted.reserve(keys.size());
  for (const auto& [ordinary, title, position] : keys) {
    // Each position occurs in one key, so no summary is moved from twice.
    sorted.push_back(std::move(summaries[position]));
  }
  return sorted;
}

}  // namespace

CoreResult<Uuid> parse_item_id(std::string_view text) {
  const Result<Uuid> id = Uuid::parse(text);
  if (!id) return fail(CoreError::invalid("id must be a UUID"));
  return *id;
}

CoreResult<std::optional<Item>> open_item_row(const UnlockedView& vault, const ItemRecord& record) {
  // The dereferences below rely on this check.
  if (record.deleted || !record.is_sealed()) return std::nullopt;
  const CryptoResult<SecretBytes> plaintext =
      open_item(vault.primary(), record.item_id, *record.wrapped_item_key, *record.payload);
  // The vault is open, so this is damage to one item, not a wrong password.
  if (!plaintext) {
    return fail(CoreError::internal(fmt::format(
        "item {} cannot be read: {}", to_string(record.item_id), to_string(plaintext.error()))));
  }
  return Item::deserialize(text_of(*plaintext));
}

CoreResult<std::optional<Item>> Core::load_item(const UnlockedView& vault, const Uuid& id) {
  const std::optional<ItemRow> row = TRY(store_->item_get(vault.account.primary_vault, id));
  if (!row) return std::nullopt;
  return open_item_row(vault, row->record);
}

CoreResult<ItemView> Core::get_item(std::string_view id) {
  // Parsed first, so a malformed id is reported as invalid even while the vault is locked.
  const Uuid item_id = TRY(parse_item_id(id));
  const UnlockedView vault = TRY(unlocked());
  const std::optional<Item> item = TRY(load_item(vault, item_id));
  if (!item) return fail(CoreError::NotFound);
  return item_view(*item);
}

CoreResult<void> Core::for_each_item(const UnlockedView& vault,
                                     const std::function<void(Item&&)>& visit,
                                     Unreadable unreadable) {
  // Carries an item's error out of the callback, which can return only a bool. The `TRY` passes on
  // the scan's own failures.
  CoreResult<void> outcome;
  TRY(store_->item_scan(vault.account.primary_vault, [&](const ItemRecord& record) {
    CoreResult<std::optional<Item>> item = open_item_row(vault, record);
    if (!item) {
      if (unreadable == Unreadable::Fail) outcome = fail(item.error());
    } else if (item->has_value()) {
      visit(**std::move(item));
    }
    // Turns false at the first unreadable item under `Fail`; under `Skip` it stays true.
    return outcome.has_value();
  }));
  return outcome;
}

CoreResult<std::vector<ItemSummary>> Core::list_items() {
  const UnlockedView vault = TRY(unlocked());
  std::deque<ItemSummary> summaries;
  // Uses the default `Fail`, so one unreadable item fails the whole list.
  TRY(for_each_item(vault, [&](Item&& item) {
    if (!item.app_settings) summaries.push_back(summarize_item(std::move(item)));
  }));
  // Sorting waits until the scan is over, so it does not lengthen the time under the store's lock.
  return in_display_order(std::move(summaries));
}

}  // namespace tindrell
