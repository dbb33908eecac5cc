#include "qx-sync/engine/outcome.h"

namespace tindrell {
namespace {

constexpr uint16_t kTooManyRequests = 429;
constexpr uint16_t kBadGateway = 502;
constexpr uint16_t kServiceUnavailable = 503;
constexpr uint16_t kGatewayTimeout = 504;

/// Whether the server, or what stands before it, takes nothing now, whatever is asked of it. Each
/// further request would only add to its load and fare no better.
bool is_overloaded(const SyncError& error) {
  switch (error.status) {
    case kTooManyRequests:
    case kBadGateway:
    case kServiceUnavailable:
    case kGatewayTimeout: return true;
    default: return false;
  }
}

/// Of two failures, the heavier is the one to report.
int weight(const SyncError& error) {
  if (ends_exchange(error)) return 2;
  return error.kind == SyncError::IntegrityAlarm ? 1 : 0;
}

}  // namespace

bool ends_exchange(const SyncError& error) {
  switch (error.kind) {
    using enum SyncError::Kind;
    case Network:
    case PinMismatch:
    case Config:
    case NotAuthenticated:
    case BadCredentials:
    case DeviceRevoked:
    case Auth:
    case Signer:
    case Storage: return true;
    case Server: return is_overloaded(error);
    case UnexpectedResponse:
    case IntegrityAlarm:
    case Crypto:
    case NotFound:
    case RevisionConflict:
    case VersionConflict:
    case ManifestAhead: return false;
  }
  std::unreachable();
}

bool Outcome::add(const SyncResult<void>& result) {
  if (result) return true;
  if (!kept_ || weight(result.error()) > weight(*kept_)) kept_ = result.error();
  return !ends_exchange(result.error());
}

SyncResult<void> Outcome::result() const {
  if (kept_) return fail(*kept_);
  return {};
}

}  // namespace tindrell
