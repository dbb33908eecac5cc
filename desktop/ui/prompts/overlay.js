// The browser's pending requests. They stand beside the screen, so the vault can still be unlocked.

import { tryInvoke } from "../ipc.js";
import { empty, scrub } from "../lib/dom.js";
import { pairingPrompt } from "./pairing.js";
import { lockedPasskeyNotice, passkeyPrompt } from "./passkey.js";
import { lockedSavesNotice, savePrompt } from "./save.js";

const overlay = document.getElementById("overlay");

/** The sheets on show, by what they ask. One that is still pending keeps its input and its error. */
let sheets = new Map();
let lastRequest = 0;

export function clearPrompts() {
  lastRequest += 1;
  sheets = new Map();
  empty(overlay);
  overlay.hidden = true;
}

export async function drawPrompts(state) {
  const request = ++lastRequest;
  const pending = await pendingPrompts(state);
  if (request !== lastRequest) return;

  const previous = sheets;
  sheets = new Map();
  for (const [draw, ...facts] of pending) {
    const key = JSON.stringify([draw.name, facts]);
    sheets.set(key, previous.get(key) ?? draw(...facts));
  }
  for (const [key, sheet] of previous) {
    if (sheets.has(key)) continue;
    scrub(sheet);
    sheet.remove();
  }

  const added = [...sheets.values()].filter((sheet) => !sheet.isConnected);
  overlay.append(...added);
  overlay.hidden = sheets.size === 0;
  if (added.length > 0 && !state.locked) bringForward(added[0]);
}

// The sheet takes the focus rather than a button, so that a stray Enter grants nothing.
function bringForward(sheet) {
  (sheet.querySelector("[data-preferred]") ?? sheet).focus({ preventScroll: true });
  sheet.scrollIntoView({ block: "nearest" });
}

/** Each prompt as the function that draws it, followed by its arguments. */
async function pendingPrompts({ has_account, locked }) {
  const [pairing, passkeys, saves] = await Promise.all([
    tryInvoke("pending_pairing"),
    tryInvoke("pending_passkeys"),
    has_account ? tryInvoke("pending_saves") : null,
  ]);
  const prompts = pairing ? [[pairingPrompt, pairing, locked]] : [];
  for (const passkey of passkeys ?? []) {
    if (locked || passkey.locked) prompts.push([lockedPasskeyNotice, passkey]);
    else prompts.push([passkeyPrompt, passkey]);
  }
  if (!locked) prompts.push(...(saves ?? []).map((save) => [savePrompt, save]));
  else if (saves?.length > 0) prompts.push([lockedSavesNotice]);
  return prompts;
}
