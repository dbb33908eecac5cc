import { invoke } from "../ipc.js";
import { attempt, card, errorLine, row, rowText, segmented } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { option, select, toggle } from "../lib/fields.js";
import {
  ACCENTS,
  chooseAccent,
  chooseTheme,
  currentAccent,
  currentTheme,
  sharesTheme,
  shareTheme,
  THEMES,
} from "../theme.js";
import { settingRow } from "./rows.js";

const IDLE_MINUTES = [1, 5, 10, 15, 30, 60, 120];

export function generalSection({ idle_minutes, hello }, redraw) {
  return card(
    row(rowText(h("div.qx-setting-name", {}, "Colour"), swatches())),
    settingRow(
      { name: "Light or dark" },
      segmented("Appearance", THEMES, currentTheme(), chooseTheme),
    ),
    sharedThemeRow(redraw),
    idleRow(idle_minutes),
    (hello.available || hello.enabled) && helloRow(hello.enabled),
  );
}

function swatches() {
  const swatch = ([accent, label]) =>
    h(
      "label.qx-swatch",
      {},
      h("input.qx-dot", {
        type: "radio",
        name: "accent",
        "data-accent": accent,
        checked: accent === currentAccent(),
        onchange: () => chooseAccent(accent),
      }),
      label,
    );
  const group = { role: "radiogroup", "aria-label": "Colour" };
  return h("div.qx-swatches", group, Object.entries(ACCENTS).map(swatch));
}

function sharedThemeRow(redraw) {
  const control = toggle(sharesTheme(), { onchange });

  async function onchange() {
    await shareTheme(control.checked);
    if (control.checked) await redraw();
  }

  const explanation = "Saved in your encrypted vault, and used on every device where this is on.";
  return settingRow({ name: "Same theme on all my devices", explanation }, control);
}

function idleRow(current) {
  const error = errorLine();
  const save = () => invoke("set_idle_minutes", { minutes: Number(control.value) });
  const control = select(
    { onchange: () => attempt({ error }, save) },
    IDLE_MINUTES.map((minutes) => option(minutes, `${minutes} min`)),
  );
  control.selectedIndex = IDLE_MINUTES.indexOf(current);
  const explanation = "Tindrell also locks on screen lock and sleep.";
  return settingRow({ name: "Lock after idle for", explanation, error }, control);
}

function helloRow(enabledAtFirst) {
  const error = errorLine();
  const control = toggle(enabledAtFirst, { onchange });

  async function onchange() {
    const enabled = control.checked;
    let changed = false;
    await attempt({ buttons: [control], error }, async () => {
      changed = await invoke("set_hello", { enabled });
    });
    if (!changed) control.checked = !enabled;
  }

  const explanation =
    "Your face, fingerprint or PIN instead of your master password. Tindrell still asks for the " +
    "password every 14 days.";
  return settingRow({ name: "Unlock with Windows Hello", explanation, error }, control);
}
