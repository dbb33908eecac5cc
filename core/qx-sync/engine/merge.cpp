#include "qx-sync/engine/merge.h"

#include <set>

#include "qx-sync/engine/records.h"

namespace tindrell {
namespace {

using json::Value;

/// Set from the versions as a whole, and never in conflict.
constexpr std::array kBookkeeping = {"id", "created_at", "modified_at", "seq"};

/// A member that is missing (null here) equals only another missing one.
bool same_member(const Value* a, const Value* b) {
  return a && b ? *a == *b : a == b;
}

/// Whether `side` holds the member as one of the bases has it, and so did not change it.
bool unchanged(std::span<const Value> bases, const std::string& name, const Value* side) {
  return std::ranges::any_of(
      bases, [&](const Value& base) { return same_member(side, json::find(base, name)); });
}

/// A member that both sides lack stays out of the result, so the base adds no name.
std::set<std::string> content_members(const Value& local, const Value& remote) {
  std::set<std::string> names;
  for (const Value* side : {&local, &remote}) {
    for (const auto& member : side->items()) names.insert(member.key());
  }
  for (const char* name : kBookkeeping) names.erase(name);
  return names;
}

void set_bookkeeping(Value& merged, const Value& base, const Value& local, const Value& remote) {
  for (const char* name : {"id", "created_at"}) {
    for (const Value* version : {&base, &local, &remote}) {
      if (const Value* member = json::find(*version, name)) {
        merged[name] = *member;
        break;
      }
    }
  }
  merged["modified_at"] = std::max(modified_at(local), modified_at(remote));
  merged["seq"] = std::max(item_seq(local), item_seq(remote));
}

MergeOutcome merge_members(std::span<const Value> bases, const Value& local, const Value& remote,
                           bool local_wins) {
  MergeOutcome outcome{.value = Value::object()};
  for (const std::string& name : content_members(local, remote)) {
    const Value* ours = json::find(local, name);
    const Value* theirs = json::find(remote, name);

    const bool theirs_changed = !unchanged(bases, name, theirs);
    const Value* chosen = ours;
    if (theirs_changed && unchanged(bases, name, ours)) {
      chosen = theirs;
    } else if (theirs_changed && !same_member(theirs, ours)) {
      outcome.conflicts.push_back(name);
      chosen = local_wins ? ours : theirs;
    }
    if (chosen) outcome.value[name] = *chosen;
  }
  set_bookkeeping(outcome.value, bases.front(), local, remote);
  return outcome;
}

}  // namespace

MergeOutcome merge_item(std::span<const Value> bases, const Value& local, const Value& remote) {
  static const Value kNoBase;
  if (bases.empty()) bases = {&kNoBase, 1};
  const bool local_wins = modified_at(local) > modified_at(remote);
  MergeOutcome outcome;
  bool contested = false;
  if (local.is_object() && remote.is_object()) {
    outcome = merge_members(bases, local, remote, local_wins);
    contested = !outcome.conflicts.empty();
  } else {
    outcome.value = local_wins ? local : remote;
    contested = local != remote;
  }
  outcome.keep_local = contested && !local_wins;
  outcome.keep_remote = contested && local_wins;
  return outcome;
}

}  // namespace tindrell
