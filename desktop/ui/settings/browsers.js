import { invoke } from "../ipc.js";
import { attempt, bold, button, card, errorLine, hint, row, rowText } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { localTime } from "../lib/format.js";

const NONE = "No browsers paired. Open the Tindrell extension in your browser and choose “Pair”.";

export function browsersSection(pairings, redraw) {
  if (pairings.length === 0) return card(row(h("p.qx-muted", {}, NONE)));
  return card(pairings.map((pairing) => pairingRow(pairing, redraw)));
}

function pairingRow({ id, name, caller, words, created_at }, redraw) {
  const error = errorLine();
  const revoke = () => invoke("revoke_pairing", { id }).then(redraw);
  const unpair = button("Unpair", {
    kind: "risky",
    size: "small",
    onclick: () => attempt({ buttons: [unpair], error }, revoke),
  });
  return row(
    rowText(
      bold(caller ? `${name} · ${caller}` : name),
      h("p.qx-fingerprint.small", {}, words.join(" ")),
      hint(`Paired ${localTime(created_at)}`),
      error,
    ),
    unpair,
  );
}
