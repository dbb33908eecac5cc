// What the window shows right now, and the frame that every screen stands in.

import { tryInvoke } from "./ipc.js";
import { lockup } from "./lib/brand.js";
import { empty, focusPreferred, h } from "./lib/dom.js";

const root = document.getElementById("app");
let generation = 0;

export const page = {
  /** Where the account stood when the screen was drawn: "new", "locked", "open", or null. */
  stage: null,
  /** The vault screen's operations while it is shown. Its items are reachable only from here. */
  vault: null,
};

/** Outdates all work begun for earlier screens. */
export function nextGeneration() {
  generation += 1;
}

/** Returns a test of whether the screen that is being worked on now is still wanted. */
export function watchGeneration() {
  const started = generation;
  return () => started === generation;
}

/** Takes the screen down and lets go of everything it held. */
export function clearScreen() {
  page.stage = null;
  page.vault = null;
  empty(root);
}

export function showScreen({ stage, layout, controls }, ...content) {
  clearScreen();
  page.stage = stage;
  root.className = layout;
  root.append(titleBar(controls), ...content);
  focusPreferred(root);
}

/** Shows a screen that is one centred card. */
export function showCard({ stage, wide = false }, ...content) {
  const card = h("section.qx-auth-card.stack", {}, content);
  card.classList.toggle("wide", wide);
  showScreen({ stage, layout: "auth" }, h("div.qx-auth", {}, card));
}

function titleBar(controls) {
  const handle = h("div.qx-drag-region", { onmousedown: dragWindow }, lockup());
  return h("header.qx-titlebar", {}, handle, controls);
}

function dragWindow(event) {
  if (event.button !== 0) return;
  event.preventDefault();
  tryInvoke("start_window_drag");
}
