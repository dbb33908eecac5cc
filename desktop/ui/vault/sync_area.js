// Where the sync status shows: a pill in the title bar, the alarm below it and the rail's footer.

import { tryInvoke } from "../ipc.js";
import { banner, button, iconButton, pill } from "../lib/controls.js";
import { fill, h } from "../lib/dom.js";
import { holdFocus, restoreFocus } from "../lib/focus.js";
import { counted, inGroupsOfFour, relativeTime } from "../lib/format.js";
import { ALARM_TITLE, alarmBanner } from "../lib/notices.js";
import { availableUpdate, updateBanner } from "../updates.js";

/** `openSettings` is called with the name of the section that the user is sent to. */
export function createSyncArea(openSettings) {
  const pillSlot = h("div.qx-slot");
  const alarmSlot = h("div.qx-alarm.qx-slot");
  const footer = h("div.qx-rail-footer");

  function draw(status) {
    const [kind, text, caption] = summarize(status);
    fill(pillSlot, pill(kind, text));
    // An alert that is drawn again is read out again.
    if (Boolean(status.integrity_alarm) !== alarmSlot.hasChildNodes()) {
      fill(alarmSlot, status.integrity_alarm && alarmBanner());
    }
    fill(footer, notices(status, openSettings), syncLine(status, caption, openSettings));
  }

  return { pillSlot, alarmSlot, footer, draw };
}

/** The pill's kind and text, and the footer's caption. */
function summarize(status) {
  if (status.integrity_alarm) return ["bad", "Sync stopped", `${ALARM_TITLE}.`];
  if (!status.server_url) return ["off", "Not syncing", "Not connected to your server."];
  if (status.pending_approval) {
    return ["wait", "Waiting for approval", "Approve this computer on another device."];
  }
  if (status.syncing) return ["ok", "Syncing…", "Syncing…"];
  if (status.last_error) return ["off", "Offline", status.last_error];
  if (status.last_sync_at) return ["ok", "Synced", `Synced ${relativeTime(status.last_sync_at)}`];
  return ["off", "Not synced yet", "Not synced yet"];
}

function notices(status, openSettings) {
  return [
    availableUpdate() && updateBanner(availableUpdate()),
    status.pending_devices > 0 &&
      banner(
        "warning",
        `${counted(status.pending_devices, "device")} waiting for approval`,
        button("Review", { kind: "text", onclick: () => openSettings("Devices") }),
      ),
    status.pending_approval &&
      banner(
        "info",
        "This computer is waiting for approval",
        `Fingerprint ${inGroupsOfFour(status.device_fingerprint)}`,
      ),
    status.restored_items > 0 &&
      banner(
        "info",
        `${counted(status.restored_items, "item")} came back`,
        "They were deleted on another device but edited here.",
      ),
  ];
}

function syncLine(status, caption, openSettings) {
  const text = h("span.grow", { title: status.server_url }, caption);
  text.classList.toggle("qx-failed", Boolean(status.last_error) && !status.syncing);
  const action = status.server_url
    ? iconButton("sync", "Sync now", { disabled: status.syncing, onclick: syncNow })
    : button("Set up", { kind: "text", onclick: () => openSettings("Sync") });
  return h("div.qx-sync-line", {}, text, action);
}

// The statuses of the sync draw the button anew, disabled while it lasts: the focus comes back to
// the copy that can take it.
async function syncNow({ currentTarget }) {
  holdFocus();
  currentTarget.disabled = true;
  await tryInvoke("sync_now");
  currentTarget.disabled = false;
  restoreFocus();
}
