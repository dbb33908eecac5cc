// The program's events, the status timer and the user's activity.

import { showAlarmDialogOnce } from "./dialogs/alarm.js";
import { listen, tryInvoke } from "./ipc.js";
import { page } from "./page.js";
import { forgetVault, refresh, render } from "./router.js";
import { pullTheme } from "./theme.js";
import { refreshUpdateStatus, showUpdateProgress } from "./updates.js";

const STATUS_INTERVAL_MS = 30_000;
const TOUCH_INTERVAL_MS = 30_000;
const BROWSER_EVENTS = ["pairing-request", "save-request", "passkey-request", "passkey-settled"];

let lastTouch = -Infinity;

export function startEvents() {
  listen("locked", onLocked);
  listen("sync-status", onSyncStatus);
  listen("update-available", refreshUpdateStatus);
  listen("update-progress", showUpdateProgress);
  for (const name of BROWSER_EVENTS) listen(name, refresh);

  setInterval(() => page.vault?.refreshSyncStatus(), STATUS_INTERVAL_MS);

  for (const type of ["keydown", "mousedown", "mousemove"]) {
    document.addEventListener(type, onActivity, { passive: true });
  }
}

function onLocked() {
  forgetVault();
  render();
}

function onSyncStatus(status) {
  page.vault?.showSyncStatus(status);
  pullTheme();
  if (status.integrity_alarm) showAlarmDialogOnce();
}

function onActivity() {
  if (performance.now() - lastTouch <= TOUCH_INTERVAL_MS) return;
  lastTouch = performance.now();
  tryInvoke("touch");
}
