/*
 * Fills an update source from the build's macros and leaves `tls` null.
 */
#include "desktop/src/updates/source.h"

namespace tindrell::desktop {

UpdateSource built_in_update_source() {
  return {.current_version = TINDRELL_VERSION,
          .endpoint = TINDRELL_UPDATE_ENDPOINT,
          .public_key = TINDRELL_UPDATE_PUBLIC_KEY};
}

}  // namespace tindrell::desktop
