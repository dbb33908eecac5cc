// Lets in a computer that shows a join code, once both sides show the same digits.

import { invoke, tryInvoke } from "../ipc.js";
import { comparisonCode } from "../lib/codes.js";
import { actions, attempt, button, errorLine, hint, submitButton } from "../lib/controls.js";
import { closeButton, continueDialog, openDialog } from "../lib/dialog.js";
import { h } from "../lib/dom.js";
import { field, form, monoArea } from "../lib/fields.js";
import { inGroupsOfFour } from "../lib/format.js";

const INSTRUCTION =
  "On the new computer choose “Use my phone”, open “No phone? Approve from another computer” and " +
  "copy the join code. Paste it here:";

// After the approval has been sent there is nothing left to cancel, and this does nothing.
const cancelJoin = () => tryInvoke("join_cancel");

/** `onClose` runs however the dialog goes, once the join is given up or sent. */
export function approveComputer(onClose) {
  const joinCode = monoArea(4, { placeholder: "tindrell://join/v1?…" });
  const submit = submitButton("Continue");
  const error = errorLine();

  const read = () =>
    attempt({ buttons: [submit], error }, async () => {
      const joiner = await invoke("approve_join", { joinCode: joinCode.value });
      if (sheet.isConnected) compareCodes(sheet, joiner);
      else await cancelJoin();
    });

  const sheet = openDialog(
    { title: "Approve a computer", onClose: () => cancelJoin().then(onClose) },
    h("p", {}, INSTRUCTION),
    form(read, field("Join code", joinCode), error, actions(closeButton("Cancel"), submit)),
  );
}

function compareCodes(sheet, { code, device_name, platform, key_fingerprint }) {
  const error = errorLine();
  const approve = button("Approve", { kind: "primary", onclick: send });
  // A stray Enter must not let a computer in before anyone has compared the codes.
  const refuse = closeButton("The codes don't match", { preferred: true });

  async function send() {
    if (!(await attempt({ buttons: [approve], error }, () => invoke("send_join")))) return;
    continueDialog(
      sheet,
      "Approved",
      h("p", {}, `${device_name} will finish setting up and ask for your master password.`),
      actions(closeButton("Close", { kind: "primary" })),
    );
  }

  continueDialog(
    sheet,
    "Approve this computer?",
    h(
      "p.qx-muted",
      {},
      `${device_name} · ${platform}`,
      h("br"),
      "Check that the computer shows the same code.",
    ),
    h(
      "div.qx-well",
      {},
      hint("The computer should show:"),
      comparisonCode(code),
      hint(`Device key ${inGroupsOfFour(key_fingerprint)}`),
    ),
    error,
    h("div.stack.tight", {}, approve, refuse),
  );
}
