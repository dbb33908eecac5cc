#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "platform/clipboard.h"
#include "qx-base/secret.h"

namespace tindrell::platform {

/// The CLIPBOARD selection. The text stays in this process, which hands it to each program that
/// pastes; no clipboard manager is ever asked to keep it, so it also ends with the process.
class Selection final : public Clipboard {
 public:
  Selection() = default;
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() override;

  Result<void> write_secret(std::string_view text) override;
  void clear_if_holding(std::string_view text) override;

 private:
  bool offer(SecretText text);
  void serve(GtkSelectionData* request, guint format) const;
  void withdraw();
  void clear_if_another_holds(SecretText text);

  GtkClipboard* clipboard_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  /// Present exactly while this process owns the selection. GTK thread only.
  std::optional<SecretText> offered_;
};

}  // namespace tindrell::platform
