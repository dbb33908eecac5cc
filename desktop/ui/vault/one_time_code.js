// An item's current one-time code, with the time it has left.

import { tryInvoke } from "../ipc.js";
import { valueRow } from "../lib/controls.js";
import { everySecond, h, svg } from "../lib/dom.js";
import { spellCode } from "../lib/format.js";

const RADIUS = 11;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;
const DEFAULT_PERIOD = 30;
const URGENT_SECONDS = 5;

export function oneTimeCodeRow(id, copy) {
  const code = h("span.qx-code", { role: "img" }, "––– –––");
  const seconds = h("span.qx-hint");
  const circle = { cx: 14, cy: 14, r: RADIUS };
  const arc = svg("circle.qx-ring-arc", {
    ...circle,
    "stroke-dasharray": CIRCUMFERENCE.toFixed(1),
  });
  const ring = svg(
    "svg.qx-ring",
    { viewBox: "0 0 28 28", "aria-hidden": "true" },
    svg("circle", circle),
    arc,
  );
  const element = valueRow("One-time code", code, h("span.qx-time-left", {}, seconds, ring), copy);

  everySecond(element, async () => {
    const current = await tryInvoke("totp", { id });
    if (!current || !element.isConnected) return;
    const { shown, spoken } = spellCode(current.code);
    const left = current.seconds_remaining;
    const spent = 1 - left / (current.period ?? DEFAULT_PERIOD);
    if (code.textContent !== shown) code.textContent = shown;
    code.setAttribute("aria-label", spoken);
    seconds.textContent = `${left}s`;
    arc.setAttribute("stroke-dashoffset", (CIRCUMFERENCE * spent).toFixed(1));
    ring.classList.toggle("qx-urgent", left <= URGENT_SECONDS);
  });
  return element;
}
