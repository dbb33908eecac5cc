// Shows a setup code that lets one new device in without approval.

import { invoke, tryInvoke } from "../ipc.js";
import { countdown, qrPicture } from "../lib/codes.js";
import { actions, bold, errorLine, hint, steps } from "../lib/controls.js";
import { closeButton, closeDialog, openDialog } from "../lib/dialog.js";
import { h } from "../lib/dom.js";
import { watchGeneration } from "../page.js";

const title = "Add a device";

const withdraw = () => tryInvoke("cancel_add_device");

/** `onClose` runs when the code has been shown and goes. */
export async function addDevice(onClose) {
  const isCurrent = watchGeneration();
  try {
    const ticket = await invoke("add_device");
    // The code holds the Secret Key: it must not appear over a vault that has locked meanwhile.
    if (isCurrent()) showTicket(ticket, onClose);
    else await withdraw();
  } catch (failure) {
    if (isCurrent()) openDialog({ title }, errorLine(failure), actions(closeButton("Close")));
  }
}

function showTicket({ qr_svg, expires_at }, onClose) {
  const sheet = openDialog(
    { title, onClose: () => withdraw().then(onClose) },
    h(
      "div.qx-qr-sheet",
      {},
      h(
        "div.stack",
        {},
        steps(
          "Open Tindrell on the new device.",
          ["Choose ", bold("Scan setup QR"), "."],
          "Type your master password there.",
        ),
        hint("It contains your Secret Key and works once. Don't show it to anyone else."),
      ),
      h(
        "div.qx-qr-side",
        {},
        qrPicture(qr_svg, "Setup code for a new device"),
        countdown(expires_at, closeDialog),
      ),
    ),
    actions(closeButton("Cancel")),
  );
  sheet.classList.add("wide");
}
