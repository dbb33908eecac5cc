// The one modal dialog.

import { actions, attempt, button, clamped, errorLine } from "./controls.js";
import { empty, h } from "./dom.js";
import { placeOf, returnFocus, tabStops } from "./focus.js";

const modal = document.getElementById("modal");
const behind = ["app", "overlay"].map((id) => document.getElementById(id));

/** The open dialog's sheet, what to call when it goes, and where the focus goes back to. */
let shown = null;

/**
 * Shows a dialog in place of any other, and returns its sheet. `onClose` runs however it goes:
 * by a button, by Escape, by a lock or by being replaced.
 */
export function openDialog({ title, label = title, onClose }, ...content) {
  closeDialog();
  const attributes = { role: "dialog", "aria-modal": "true", "aria-label": label, tabindex: -1 };
  const sheet = h("div.qx-sheet.stack", attributes, title && clamped("h2", title), content);
  // The control that opened it may have been disabled while it worked, which took its focus.
  shown = { sheet, onClose, opener: placeOf() };
  modal.append(sheet);
  setOpen(true);
  focusFirst(sheet);
  return sheet;
}

/** Moves the open dialog on to its next step. Does nothing when `sheet` has been closed. */
export function continueDialog(sheet, title, ...content) {
  if (shown?.sheet !== sheet) return;
  empty(sheet);
  sheet.setAttribute("aria-label", title);
  sheet.append(clamped("h2", title), ...content);
  focusFirst(sheet);
}

/**
 * Gives the focus back to the control that opened the dialog, or to its new copy. When the dialog's
 * work changed what that control says, `openerName` is what it says now.
 */
export function closeDialog({ openerName } = {}) {
  if (!shown) return;
  const { onClose, opener } = shown;
  shown = null;
  empty(modal);
  setOpen(false);
  returnFocus(opener && openerName ? { ...opener, name: openerName } : opener);
  onClose?.();
}

export const closeButton = (label, attributes) =>
  button(label, { ...attributes, onclick: () => closeDialog() });

/**
 * Asks before running `action`, and stays open with the error when that fails. A confirmation that
 * `grants` access to the vault leaves the first focus on Cancel, as a destructive one does.
 */
export function confirmDialog(
  { title, confirmLabel, destructive = false, grants = false, action, onClose },
  ...body
) {
  const error = errorLine();
  const confirm = button(confirmLabel, { kind: destructive ? "danger" : "primary", onclick: run });
  const sheet = openDialog(
    { title, onClose },
    body,
    error,
    actions(closeButton("Cancel", { preferred: grants }), confirm),
  );

  async function run() {
    const done = await attempt({ buttons: [confirm], error }, action);
    if (done && sheet.isConnected) closeDialog();
  }
}

function setOpen(open) {
  modal.hidden = !open;
  for (const layer of behind) layer.inert = open;
}

// Neither a destructive button nor one that lets someone in is the first choice: a stray Enter
// must not delete anything or grant anything. Such a dialog marks its refusal as preferred.
function focusFirst(sheet) {
  const first =
    sheet.querySelector("[data-preferred]") ??
    sheet.querySelector(".qx-primary, textarea, input") ??
    tabStops(sheet)[0];
  (first ?? sheet).focus();
}

document.addEventListener("keydown", (event) => {
  if (shown && event.key === "Escape") closeDialog();
});
