// What is known about updates, and the banner that installs one.

import { invoke, tryInvoke } from "./ipc.js";
import { banner, button } from "./lib/controls.js";
import { h } from "./lib/dom.js";
import { errorText } from "./lib/format.js";
import { page } from "./page.js";
import { refresh } from "./router.js";

let status = null;

// Kept outside the banners, which are drawn anew with every sync status.
let installation = { running: false, caption: "" };

/** The version on offer, or null. */
export const availableUpdate = () => status?.available ?? null;

export async function refreshUpdateStatus(known) {
  status = known ?? (await tryInvoke("update_info"));
  await page.vault?.refreshSyncStatus();
}

export function showUpdateProgress([received, total]) {
  const share = total ? ` ${Math.floor((received / total) * 100)}%` : "";
  setInstallation({ ...installation, caption: `Downloading…${share}` });
}

export function updateBanner(version) {
  const element = banner(
    "info",
    `Tindrell ${version} is available`,
    h("p.qx-update-caption"),
    button("Update and restart", { kind: "text", onclick: install }),
  );
  element.classList.add("qx-update");
  showInstallation(element);
  return element;
}

async function install() {
  setInstallation({ running: true, caption: "Downloading…" });
  try {
    await invoke("install_update");
  } catch (failure) {
    setInstallation({ running: false, caption: errorText(failure) });
    // An installer that would not start leaves the vault locked, and no event says so.
    await refresh();
  }
}

function setInstallation(next) {
  installation = next;
  document.querySelectorAll(".qx-update").forEach(showInstallation);
}

function showInstallation(element) {
  element.querySelector(".qx-update-caption").textContent = installation.caption;
  element.querySelector("button").disabled = installation.running;
}
