#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/linux/descriptor.h"
#include "platform/linux/gobject.h"

namespace tindrell::platform {

/// This process as the one program on a data folder, for as long as it lives.
class Instance {
 public:
  Instance(Object<GtkApplication> application, Descriptor lock);

  /// Runs `come_forward` on the GTK thread whenever a later start on the folder asks for the
  /// window. Until then, such a request does nothing.
  void on_second_start(std::function<void()> come_forward);

 private:
  Object<GtkApplication> application_;
  Descriptor lock_;
};

/// Makes this process the one program on `folder`, which is created when missing. None when
/// another runs there already: that one has then been asked to bring its window forward, if the
/// session bus reaches it. Call it once GTK is initialised.
std::optional<Instance> claim_folder(const std::filesystem::path& folder,
                                     const std::string& identifier);

}  // namespace tindrell::platform
