import { invoke } from "../ipc.js";
import { actions, button, errorLine } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { page } from "../page.js";
import { answer, promptSheet } from "./sheet.js";

export function pairingPrompt({ id, name, caller, words }, locked) {
  const error = errorLine();
  const decline = button("Don't pair", { onclick: () => decide(false) });
  const pair = button("The words match: pair", {
    kind: "primary",
    disabled: locked,
    onclick: () => decide(true),
  });

  const buttons = locked ? [decline] : [decline, pair];

  async function decide(accept) {
    const send = () => invoke("resolve_pairing", { id, accept });
    const taken = await answer({ buttons, error }, accept, send);
    // The settings list the paired browsers, and are where the user is told to pair one.
    if (taken && accept) await page.vault?.redrawSettings();
  }

  const browser = caller ? `${name} (${caller})` : name;
  return promptSheet(
    "Pair a browser?",
    h(
      "p",
      {},
      `${browser} wants to use Tindrell. Check that the extension shows exactly these words:`,
    ),
    h(
      "ol.qx-words",
      {},
      words.map((word) => h("li", {}, word)),
    ),
    locked && h("p.qx-muted", {}, "Unlock Tindrell first, then confirm."),
    error,
    actions(decline, pair),
  );
}
