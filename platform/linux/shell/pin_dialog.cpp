/*
 * Asks for a PIN in a modal dialog, either to unlock or to choose a new one with a repeat field.
 * The waiting thread owns the form and the result, while the GTK thread builds the widgets, reacts
 * to typing and copies the PIN out on OK. Whether a repeat field exists tells the two modes apart
 * once the form is built.
 */
#include "platform/pin_dialog.h"

#include "platform/linux/gobject.h"
#include "platform/linux/shell/dialog.h"
#include "qx-base/text.h"

namespace tindrell::platform {
namespace {

// The caption of the new PIN's field names this number too, so the two have to change together.
constexpr size_t kMinPinChars = 4;
constexpr int kSpacing = 8;
constexpr int kMargin = 20;
constexpr int kTextWidthChars = 38;

// The view points into the entry's own buffer and holds only until the text changes, so use it at
// once or copy it.
std::string_view text_in(GtkEntry* entry) {
  return gtk_entry_get_text(entry);
}

GtkLabel* add_text(GtkBox* box, const char* text) {
  GtkLabel* label = GTK_LABEL(gtk_label_new(text));
  gtk_label_set_xalign(label, 0);
  gtk_label_set_line_wrap(label, TRUE);
  gtk_label_set_width_chars(label, kTextWidthChars);
  gtk_label_set_max_width_chars(label, kTextWidthChars);
  gtk_box_pack_start(box, GTK_WIDGET(label), FALSE, FALSE, 0);
  return label;
}

/// An entry's own buffer overwrites its text when it lets go of it.
GtkEntry* add_pin_field(GtkBox* box, const char* caption) {
  GtkLabel* label = add_text(box, caption);
  gtk_widget_set_margin_top(GTK_WIDGET(label), kSpacing);
  GtkEntry* entry = GTK_ENTRY(gtk_entry_new());
  gtk_entry_set_visibility(entry, FALSE);
  gtk_entry_set_input_purpose(entry, GTK_INPUT_PURPOSE_PASSWORD);
  gtk_label_set_use_underline(label, TRUE);
  gtk_label_set_mnemonic_widget(label, GTK_WIDGET(entry));
  gtk_box_pack_start(box, GTK_WIDGET(entry), FALSE, FALSE, 0);
  return entry;
}

/// Lives as long as its dialog, on the thread that waits for it.
class PinForm {
 public:
  GtkDialog* build(GtkWindow* parent, PinPurpose purpose) {
    const bool choosing = purpose == PinPurpose::Choose;
    dialog_ = GTK_DIALOG(gtk_dialog_new_with_buttons(
        choosing ? "Choose a PIN" : "Unlock Tindrell", parent, GTK_DIALOG_USE_HEADER_BAR, "_Cancel",
        GTK_RESPONSE_CANCEL, choosing ? "_Set PIN" : "_Unlock", GTK_RESPONSE_OK, nullptr));
    gtk_window_set_resizable(GTK_WINDOW(dialog_), FALSE);
    gtk_dialog_set_default_response(dialog_, GTK_RESPONSE_OK);

    GtkBox* box = GTK_BOX(gtk_dialog_get_content_area(dialog_));
    gtk_box_set_spacing(box, kSpacing);
    gtk_container_set_border_width(GTK_CONTAINER(box), kMargin);
    choosing ? add_new_pin_fields(box) : add_unlock_field(box);

    // Enter in the last field triggers the default button; when choosing, Enter in the first field
    // moves to the repeat instead.
    gtk_entry_set_activates_default(repeat_ ? repeat_ : pin_, TRUE);
    on_signal(pin_, "changed", [this](GtkEntry*) { check(); });
    // No "changed" signal has come yet, so this call is what disables OK while the fields are
    // empty.
    check();
    gtk_widget_grab_focus(GTK_WIDGET(pin_));
    return dialog_;
  }

  // Reads the live entry, so it has to run before the dialog is destroyed; `run_dialog` calls
  // `read` ahead of that.
  SecretText pin() const { return SecretText(text_in(pin_)); }

 private:
  void add_unlock_field(GtkBox* box) {
    add_text(box, "Enter the PIN that you chose for this computer.");
    pin_ = add_pin_field(box, "_PIN");
  }

  void add_new_pin_fields(GtkBox* box) {
    add_text(box,
             "The PIN unlocks Tindrell on this computer only. Its security chip stops "
             "answering after too many wrong tries.");
    pin_ = add_pin_field(box, "_New PIN (4 characters or more)");
    repeat_ = add_pin_field(box, "_Repeat the PIN");
    mismatch_ = add_text(box, "");
    on_signal(pin_, "activate", [this](GtkEntry*) { gtk_widget_grab_focus(GTK_WIDGET(repeat_)); });
    on_signal(repeat_, "changed", [this](GtkEntry*) { check(); });
  }

  /// A PIN too short to be right is not sent at all, since the TPM would count it as a wrong try.
  void check() {
    const std::string_view pin = text_in(pin_);
    // Without a repeat field the PIN stands in for its own repeat, so only the length counts.
    const std::string_view repeated = repeat_ ? text_in(repeat_) : pin;
    gtk_dialog_set_response_sensitive(dialog_, GTK_RESPONSE_OK,
                                      count_chars(pin) >= kMinPinChars && repeated == pin);
    if (!mismatch_) return;
    // A repeat still being typed is no mismatch: against "1234", "12" shows nothing and "13" shows
    // the message, while OK stays disabled for both.
    gtk_label_set_text(mismatch_, pin.starts_with(repeated) ? "" : "The PINs don't match.");
  }

  GtkDialog* dialog_ = nullptr;
  GtkEntry* pin_ = nullptr;
  GtkEntry* repeat_ = nullptr;
  GtkLabel* mismatch_ = nullptr;
};

// `ask` blocks its caller until the dialog is gone, so it has to come from a thread other than
// GTK's, which would otherwise wait for itself.
class PinDialog : public PinPrompt {
 public:
  /// Needs no watch on `stop`: a dialog ends with the event loop, before anything is stopped.
  std::optional<SecretText> ask(PinPurpose purpose, std::stop_token /*stop*/) override {
    PinForm form;
    std::optional<SecretText> pin;
    // Both callbacks refer to locals of this call, which works because `run_dialog` returns only
    // once the dialog's handler is gone. Any response but OK, or a quit before one comes, leaves
    // `pin` empty.
    run_dialog([&](GtkWindow* parent) { return form.build(parent, purpose); },
               [&](int response) {
                 if (response == GTK_RESPONSE_OK) pin = form.pin();
               });
    return pin;
  }
};

}  // namespace

std::unique_ptr<PinPrompt> make_pin_dialog() {
  return std::make_unique<PinDialog>();
}

}  // namespace tindrell::platform
