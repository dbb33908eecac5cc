#pragma once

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

/// Merges two versions of an item member by member, against the version that both started from.
/// Members are compared whole. The side edited later wins a conflict; a tie goes to `remote`.
MergeOutcome merge_item(const std::optional<json::Value>& base, const json::Value& local,
                        const json::Value& remote);

}  // namespace tindrell
