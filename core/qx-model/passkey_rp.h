#pragma once

#include "qx-base/url.h"

// Which page may use the passkeys of which relying party.

namespace tindrell {

inline constexpr size_t kMaxRpIdSize = 253;

/// Lower-case letters, digits, "-" and ".", in the shape of a host name.
bool valid_rp_id(std::string_view rp_id);

/// A secure page may claim its own host, or a parent of it as far up as its registrable domain.
bool check_rp_origin(const Url& page, std::string_view rp_id);

}  // namespace tindrell
