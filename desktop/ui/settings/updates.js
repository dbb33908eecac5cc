import { invoke } from "../ipc.js";
import { attempt, button, card, errorLine, hint, row, rowText } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { toggle } from "../lib/fields.js";
import { relativeTime } from "../lib/format.js";
import { refreshUpdateStatus, updateBanner } from "../updates.js";
import { settingRow } from "./rows.js";

export function updatesSection(update, redraw) {
  return card(
    versionRow(update, redraw),
    automaticRow(update.automatic),
    update.available && row(updateBanner(update.available)),
  );
}

function versionRow(update, redraw) {
  const error = errorLine();
  const check = button("Check now", { size: "small", onclick: checkNow });

  async function checkNow() {
    const ask = () => invoke("check_update").then(refreshUpdateStatus);
    if (await attempt({ buttons: [check], error }, ask)) await redraw();
  }

  const version = h("div.qx-setting-name", {}, `Tindrell ${update.current}`);
  return row(rowText(version, standing(update), error), check);
}

function standing({ available, last_error, checked_at }) {
  if (available) return hint(`Tindrell ${available} is available.`);
  if (last_error) return h("p.qx-hint.qx-failed", {}, last_error);
  if (checked_at) return hint(`Up to date. Checked ${relativeTime(checked_at)}.`);
  return hint("Not checked yet.");
}

function automaticRow(automatic) {
  const error = errorLine();
  const save = () => invoke("set_update_checks", { enabled: control.checked });
  const control = toggle(automatic, { onchange: () => attempt({ error }, save) });
  const explanation =
    "Once a day, Tindrell asks its update server for the latest version. Nothing from your vault " +
    "is sent. Updates install only when you choose.";
  return settingRow({ name: "Check for updates automatically", explanation, error }, control);
}
