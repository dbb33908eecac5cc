#pragma once

#include "desktop/src/app.h"
#include "qx-ffi/onboarding/pending_setup.h"

// The commands that bring this computer into an existing account: first a setup code, then the
// master password. A new code replaces the pending one; a refused code leaves it as it was.

namespace tindrell::desktop {

Result<SetupInfo> setup_from_text(App& app, std::string_view text);

/// Takes the first setup code in an Emergency Kit PDF, or in a picture of its QR code.
Result<SetupInfo> setup_from_file(App& app, ByteView file);

void clear_setup(App& app);

enum class SetupOutcome { Ok, PendingApproval };

constexpr auto json_names(SetupOutcome /*any*/) {
  return std::array{"ok", "pending_approval"};
}

/// Signs in with the pending setup code, which stays for another try until that succeeds.
Result<SetupOutcome> finish_setup(App& app, std::string_view master_password);

/// Makes `setup` the pending one.
SetupInfo accept_setup(SyncState& sync, PendingSetup setup);

}  // namespace tindrell::desktop
