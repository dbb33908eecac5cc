// The settings, as the detail column shows them.

import { invoke, tryInvoke } from "../ipc.js";
import { h } from "../lib/dom.js";
import { browsersSection } from "./browsers.js";
import { devicesSection } from "./devices.js";
import { emergencyKitSection } from "./emergency_kit.js";
import { generalSection } from "./general.js";
import { syncSection } from "./sync.js";
import { updatesSection } from "./updates.js";

/** Reads everything afresh. `redraw` does so again, if the settings are still shown. */
export async function settingsView(redraw) {
  const [state, status, pairings, update] = await Promise.all([
    invoke("state"),
    invoke("sync_status"),
    invoke("list_pairings"),
    tryInvoke("update_info"),
  ]);
  return h(
    "div.qx-view.qx-settings",
    {},
    h("h1", {}, "Settings"),
    section("General", generalSection(state, redraw)),
    section("Sync", syncSection(status, redraw)),
    section("Devices", devicesSection(status)),
    section("Emergency Kit", emergencyKitSection()),
    section("Paired browsers", browsersSection(pairings, redraw)),
    update?.supported && section("Updates", updatesSection(update, redraw)),
  );
}

function section(title, content) {
  return h("section.stack.tight", { "aria-label": title }, h("h2", {}, title), content);
}
