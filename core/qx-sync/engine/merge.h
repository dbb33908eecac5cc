#pragma once

#include <span>

#include "qx-base/json_value.h"

namespace tindrell {

struct MergeOutcome {
  /// The members that the two sides changed in different ways, in ascending order.
  std::vector<std::string> conflicts;
  json::Value value;
  /// The local version lost a conflict, and belongs in the item's history.
  bool keep_local = false;
  /// Likewise the pulled version.
  bool keep_remote = false;
};

/// Merges two versions of an item member by member, against the versions that both may have
/// started from: first the one that the server confirmed (null for none), then any that this device
/// sent without hearing back, which the server may hold all the same. A side that holds a member as
/// one of `bases` has it did not change that member; `remote` is asked first, so that this
/// device's own earlier value, come back inside another device's version, never undoes a later one.
/// Members are compared whole. The side edited later wins a conflict; a tie goes to `remote`.
MergeOutcome merge_item(std::span<const json::Value> bases, const json::Value& local,
                        const json::Value& remote);

}  // namespace tindrell
