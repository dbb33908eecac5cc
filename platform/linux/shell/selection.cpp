/*
 * Offers a secret on the clipboard and takes it back. The two public calls move to the GTK thread,
 * where offer claims the selection and keeps the text in offered_, from which serve answers each
 * paste. GTK reports the loss of the selection through on_lost, which drops the text, so whether
 * offered_ is present steers both serving and clearing.
 */
#include "platform/linux/shell/selection.h"

#include "platform/linux/shell/gtk_thread.h"
#include "qx-base/handle.h"

namespace tindrell::platform {
namespace {

// Clipboard histories on every desktop skip content that comes with this target.
constexpr const char* kHintTarget = "x-kde-passwordManagerHint";
constexpr std::string_view kHintValue = "secret";

// GTK hands these numbers back to serve, which tells by them whether a program asked for the text
// or for the hint.
enum Format : guint { kText, kHint };

class Targets {
 public:
  Targets() {
    const Handle<GtkTargetList, gtk_target_list_unref> list(gtk_target_list_new(nullptr, 0));
    gtk_target_list_add_text_targets(list.get(), kText);
    gtk_target_list_add(list.get(), gdk_atom_intern_static_string(kHintTarget), 0, kHint);
    entries_ = gtk_target_table_new_from_list(list.get(), &count_);
  }
  Targets(const Targets&) = delete;
  Targets& operator=(const Targets&) = delete;
  ~Targets() { gtk_target_table_free(entries_, count_); }

  const GtkTargetEntry* entries() const { return entries_; }
  guint count() const { return count_; }

 private:
  int count_ = 0;
  GtkTargetEntry* entries_ = nullptr;
};

}  // namespace

// Calls withdraw directly, so the object must be destroyed on the GTK thread.
Selection::~Selection() {
  withdraw();
}

Result<void> Selection::write_secret(std::string_view text) {
  bool placed = false;
  call_on_gtk([&] { placed = offer(SecretText(text)); });
  if (placed) return {};
  return fail(
      "Unknown error while interacting with the clipboard: "
      "Could not place the specified text to the clipboard");
}

void Selection::clear_if_holding(std::string_view text) {
  call_on_gtk([&] {
    if (!offered_) return clear_if_another_holds(SecretText(text));
    if (*offered_ == text) withdraw();
  });
}

bool Selection::offer(SecretText text) {
  const auto on_request = [](GtkClipboard*, GtkSelectionData* request, guint format, void* self) {
    static_cast<Selection*>(self)->serve(request, format);
  };
  const auto on_lost = [](GtkClipboard*, void* self) {
    static_cast<Selection*>(self)->offered_.reset();
  };
  const Targets targets;
  if (!gtk_clipboard_set_with_data(clipboard_, targets.entries(), targets.count(), on_request,
                                   on_lost, this)) {
    return false;
  }
  // Stored last: claiming the selection again makes GTK call on_lost for the earlier offer, which
  // would drop a text stored before that.
  offered_ = std::move(text);
  return true;
}

void Selection::serve(GtkSelectionData* request, guint format) const {
  if (!offered_) return;
  if (format == kHint) {
    gtk_selection_data_set(request, gtk_selection_data_get_target(request), 8,
                           bytes_of(kHintValue).data(), kHintValue.size());
    return;
  }
  // Some of GTK's conversions ignore the length and read up to a terminator.
  SecretText terminated = *offered_;
  terminated.push_back('\0');
  gtk_selection_data_set_text(request, terminated.data(), static_cast<int>(offered_->size()));
}

void Selection::withdraw() {
  // Without the check, GTK would also empty a selection that now belongs to another program.
  if (offered_) gtk_clipboard_clear(clipboard_);
}

// A clipboard manager that ignores the hint takes the selection over with the same text.
void Selection::clear_if_another_holds(SecretText text) {
  // The clipboard's text arrives after this function has returned, so the check owns its copy of
  // the secret until on_text deletes it.
  struct Check {
    Selection* self;
    SecretText copied;
  };
  const auto on_text = [](GtkClipboard*, const char* held, void* data) {
    const std::unique_ptr<Check> check(static_cast<Check*>(data));
    Selection& self = *check->self;
    // GTK clears just what this process owns, so it first takes the selection over with an empty
    // text and then withdraws that. A secret written while the answer was on its way leaves
    // offered_ present and is spared.
    if (held && check->copied == held && !self.offered_ && self.offer({})) self.withdraw();
  };
  gtk_clipboard_request_text(clipboard_, on_text, new Check{this, std::move(text)});
}

}  // namespace tindrell::platform
