// What the browser's prompts have in common.

import {
  attempt,
  banner,
  bold,
  breakable,
  card,
  clamped,
  hint,
  row,
  rowText,
  tile,
} from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { refresh } from "../router.js";

export function promptSheet(title, ...content) {
  const attributes = { role: "dialog", "aria-label": title, tabindex: -1 };
  return h("section.qx-sheet.stack", attributes, clamped("h2", title), content);
}

export function noticeSheet(title, text) {
  return h("section.qx-sheet.qx-notice", {}, banner("info", title, text));
}

/** The account that a request is about. */
export function accountCard(site, name, caption) {
  return card(row(tile(site), rowText(bold(breakable(name)), hint(breakable(caption)))));
}

/**
 * Sends the user's answer, and resolves to whether the program took it. A refused acceptance stays
 * on show with its error. Declining always clears a request that has expired in the meantime.
 */
export async function answer(controls, accept, send) {
  const taken = await attempt(controls, send);
  if (taken || !accept) await refresh();
  return taken;
}
