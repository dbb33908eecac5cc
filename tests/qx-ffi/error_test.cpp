/*
 * Lifts sync, crypto and store errors into CoreError and compares their debug text: a pin
 * mismatch, a server status and a missing item stay distinct, while the crypto failures become
 * Internal and keep only their message.
 */
#include "qx-ffi/error.h"

#include <gtest/gtest.h>

namespace tindrell::test {
namespace {

TEST(CoreError, KeepsWhatCallersActOnWhenLiftedFromBelow) {
  const std::pair<CoreError, const char*> cases[] = {
      {SyncError(SyncError::PinMismatch), "PinMismatch"},
      {SyncError::server(503, "busy", "later"), R"(Server { status: 503, msg: "busy: later" })"},
      {SyncError(CryptoError::Malformed), R"(Internal { msg: "crypto: malformed key or data" })"},
      {CryptoError::Encrypt, R"(Internal { msg: "encryption failed" })"},
      {StoreError(StoreError::NotFound), "NotFound"},
  };
  for (const auto& [error, described] : cases) EXPECT_EQ(to_debug_string(error), described);
}

}  // namespace
}  // namespace tindrell::test
