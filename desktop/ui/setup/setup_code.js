// Joining an account with a setup code, read from a file or pasted as text.

import { invoke, invokeWithBytes } from "../ipc.js";
import { attempt, button, errorLine, submitButton } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { field, form, monoArea } from "../lib/fields.js";

const KIT_FILE_TYPES = ".png,.jpg,.jpeg,.pdf,image/png,image/jpeg,application/pdf";

export function kitMode(flow) {
  const chooser = h("input", {
    type: "file",
    accept: KIT_FILE_TYPES,
    hidden: true,
    onchange: read,
  });
  const open = button("Open Emergency Kit…", { kind: "primary", onclick: () => chooser.click() });
  const error = errorLine();

  async function read() {
    const [file] = chooser.files;
    if (!file) return;
    await attempt({ buttons: [open], error, busyLabel: "Reading…" }, async () => {
      flow.signIn(await invokeWithBytes("setup_from_file", await file.arrayBuffer()));
    });
    chooser.value = "";
  }

  return [
    h(
      "p",
      {},
      "Choose your Emergency Kit PDF, or a photo or screenshot of its QR code (PNG or JPEG). " +
        "Another device will need to approve this computer.",
    ),
    open,
    chooser,
    error,
  ];
}

export function pasteMode(flow) {
  const code = monoArea(4, { placeholder: "tindrell://setup/v1?…", preferred: true });
  const submit = submitButton("Continue");
  const error = errorLine();

  const read = () =>
    attempt({ buttons: [submit], error }, async () => {
      flow.signIn(await invoke("setup_from_text", { text: code.value }));
    });

  const source = "From your Emergency Kit, or from “Add a device” on another device.";
  return [form(read, field("Setup code", code, source), submit, error)];
}
