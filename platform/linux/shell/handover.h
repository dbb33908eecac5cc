#pragma once

#include <gio/gio.h>

#include <string>

// A later start asks the program that already runs on the data folder to show its window, in the
// way every GApplication is asked, and waits for the answer.

namespace tindrell::platform {

struct Handover {
  enum class Outcome {
    Answered,  ///< The window comes forward.
    Absent,    ///< Nobody on this bus goes by that name yet, or any more.
    Silent,    ///< No answer came in time, or a refusal: see `failure`.
  };

  Outcome outcome;
  /// Why the program refused; empty where it answered nothing at all.
  std::string failure;
};

/// Asks the program registered as `application_id` on `bus`, and waits for its answer until
/// `deadline` is cancelled.
Handover ask_to_come_forward(GDBusConnection* bus, const std::string& application_id,
                             GCancellable* deadline);

}  // namespace tindrell::platform
