#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/linux/descriptor.h"
#include "platform/linux/gobject.h"
#include "qx-base/result.h"

namespace tindrell::platform {

/// This process as the one program on a data folder, for as long as it lives.
class Instance {
 public:
  /// `application` may be null: then no later start can reach this one.
  Instance(Object<GtkApplication> application, Descriptor lock);

  /// Runs `come_forward` on the GTK thread whenever a later start on the folder asks for the
  /// window. Call it just before the GTK loop runs: until then later starts wait for this one to
  /// finish starting, and their requests wait for the loop.
  void on_second_start(std::function<void()> come_forward);

  /// Gives up the name on the session bus while keeping the folder: from now on a later start
  /// waits for this process to end, and then runs in its place. GTK thread only.
  void leave_bus();

 private:
  Object<GtkApplication> application_;
  Descriptor lock_;
};

/// Makes this process the one program on `folder`, which is created when missing. Call it once GDK
/// has opened the display; GTK need not be initialised yet, since only a process that runs needs
/// it. Where another runs there already, it is asked to bring its window forward, and given a few
/// seconds to answer; one that is still starting is given longer to answer, and one that is
/// quitting to end, after which this process runs in its place:
/// - it answered, or the session bus does not reach it: none, and this start should end;
/// - it did not answer, or did not finish starting or quitting in time: a failure that says so, in
///   words for the user, who calls it `title`.
Result<std::optional<Instance>> claim_folder(const std::filesystem::path& folder,
                                             const std::string& identifier,
                                             const std::string& title);

}  // namespace tindrell::platform
