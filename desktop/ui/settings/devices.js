import { addDevice } from "../dialogs/add_device.js";
import { approveComputer } from "../dialogs/approve_computer.js";
import { invoke } from "../ipc.js";
import { fingerprint } from "../lib/codes.js";
import {
  attempt,
  bold,
  button,
  card,
  errorLine,
  hint,
  pill,
  row,
  rowText,
} from "../lib/controls.js";
import { confirmDialog } from "../lib/dialog.js";
import { fill, h } from "../lib/dom.js";
import { localServerTime } from "../lib/format.js";
import { icon } from "../lib/icons.js";
import { isConnected } from "./sync.js";

const HANDHELD = /ios|android|phone|tablet/i;

export function devicesSection(status) {
  if (!isConnected(status)) return h("p.qx-muted", {}, "Connect to your server first.");

  const list = h("div.qx-slot");
  const error = errorLine();
  const add = button("Add a device…", {
    onclick: () => attempt({ buttons: [add], error }, () => addDevice(reload)),
  });

  // Every dialog of this section reloads the list when it goes: what it did, or a device that set
  // itself up meanwhile, shows at once.
  async function reload() {
    try {
      const devices = (await invoke("list_devices")).filter((device) => !device.revoked);
      fill(list, card(devices.map((device) => deviceRow(device, reload))));
    } catch (failure) {
      fill(list, errorLine(failure));
    }
  }

  reload();
  return [
    h(
      "div.line.wrap",
      {},
      add,
      button("Approve a computer…", { onclick: () => approveComputer(reload) }),
    ),
    list,
    error,
  ];
}

function deviceRow(device, reload) {
  const change = (command) => () => invoke(command, { deviceId: device.device_id });
  const approve = () => confirmApproval(device, change("approve_device"), reload);
  const remove = () => confirmRemoval(device, change("revoke_device"), reload);
  return row(
    h("span.qx-device-icon", {}, icon(HANDHELD.test(device.platform) ? "key" : "laptop")),
    rowText(
      h(
        "div.line.wrap",
        {},
        bold(device.name),
        h("span.qx-hint", {}, device.platform),
        device.current && pill("off", "This device", "laptop"),
        !device.approved && pill("wait", "Waiting for approval"),
      ),
      fingerprint(device.key_fingerprint),
      hint(`Added ${localServerTime(device.created_at)}`),
    ),
    h(
      "div.stack.tight.qx-slot",
      {},
      !device.approved && button("Approve…", { kind: "primary", size: "small", onclick: approve }),
      !device.current &&
        button(device.approved ? "Remove" : "Reject", {
          kind: "risky",
          size: "small",
          onclick: remove,
        }),
    ),
  );
}

function confirmApproval({ name, key_fingerprint }, action, onClose) {
  const confirmLabel = "The fingerprints match: approve";
  confirmDialog(
    { title: `Approve “${name}”?`, confirmLabel, grants: true, action, onClose },
    h("p", {}, "Only approve it if the new device shows exactly this fingerprint:"),
    h("div.qx-well", {}, fingerprint(key_fingerprint, "large")),
  );
}

function confirmRemoval({ name }, action, onClose) {
  confirmDialog(
    {
      title: `Remove “${name}”?`,
      confirmLabel: "Remove device",
      destructive: true,
      action,
      onClose,
    },
    h(
      "p",
      {},
      "It will be signed out and can't sync again. Its local copy stays on it. To add it back " +
        "later, set it up again as a new device.",
    ),
  );
}
