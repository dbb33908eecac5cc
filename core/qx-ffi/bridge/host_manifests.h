#pragma once

namespace tindrell {

/// Tells the browsers where to find `tindrell_nmh`, when this program runs as a snap; anywhere else
/// that is the installer's job. Failures go to standard error and stop nothing.
void register_native_host_in_snap();

}  // namespace tindrell
