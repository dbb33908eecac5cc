// The settings, as the detail column shows them.

import { invoke, tryInvoke } from "../ipc.js";
import { h } from "../lib/dom.js";
import { browsersSection } from "./browsers.js";
import { devicesSection } from "./devices.js";
import { emergencyKitSection } from "./emergency_kit.js";
import { generalSection } from "./general.js";
import { syncSection } from "./sync.js";
import { updatesSection } from "./updates.js";

/**
 * Reads everything afresh. `redraw` does so again, if the settings are still shown. Gives the view
 * and `showSyncStatus`, which brings it up to date with a later status.
 */
export async function settingsView(redraw) {
  const [state, status, pairings, update] = await Promise.all([
    invoke("state"),
    invoke("sync_status"),
    invoke("list_pairings"),
    tryInvoke("update_info"),
  ]);
  const sync = syncSection(status, redraw);
  const view = h(
    "div.qx-view.qx-settings",
    {},
    h("h1", {}, "Settings"),
    section("General", generalSection(state, redraw)),
    section("Sync", sync.content),
    section("Devices", devicesSection(status)),
    section("Emergency Kit", emergencyKitSection()),
    section("Paired browsers", browsersSection(pairings, redraw)),
    update?.supported && section("Updates", updatesSection(update, redraw)),
  );
  return { view, showSyncStatus: sync.show };
}

function section(title, content) {
  return h("section.stack.tight", { "aria-label": title }, h("h2", {}, title), content);
}
