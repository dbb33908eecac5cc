// Chooses the screen from the program's state.

import { invoke, tryInvoke } from "./ipc.js";
import { errorLine } from "./lib/controls.js";
import { closeDialog } from "./lib/dialog.js";
import { clearScreen, nextGeneration, page, showCard, watchGeneration } from "./page.js";
import { clearPrompts, drawPrompts } from "./prompts/overlay.js";
import { showSecretKey, unreadSecretKey } from "./setup/secret_key.js";
import { showSetup } from "./setup/setup.js";
import { showUnlock } from "./unlock.js";
import { showVault } from "./vault/vault.js";

const SCREENS = { new: () => showSetup(), locked: showUnlock, open: showOpenVault };

async function showOpenVault(state) {
  const isCurrent = watchGeneration();
  const unread = await unreadSecretKey();
  if (isCurrent()) await (unread ? showSecretKey(unread) : showVault(state));
}

function stageOf(state) {
  if (!state.has_account) return "new";
  return state.locked ? "locked" : "open";
}

/** Draws the screen and the browser's prompts afresh. Never rejects. */
export async function render() {
  nextGeneration();
  const isCurrent = watchGeneration();
  try {
    const state = await invoke("state");
    if (isCurrent()) await SCREENS[stageOf(state)](state);
    if (isCurrent()) await drawPrompts(state);
  } catch (failure) {
    if (isCurrent()) showCard({ stage: null }, errorLine(failure));
  }
}

/**
 * Catches up with something that happened outside the page. The screen is replaced only when it no
 * longer fits: a browser's request must not wipe a half-typed login or a Secret Key being noted.
 */
export async function refresh() {
  const state = await tryInvoke("state");
  if (!state || stageOf(state) !== page.stage) return render();
  await Promise.all([page.vault?.reload(), drawPrompts(state)]);
}

/** Removes all vault data from the page at once, without waiting for the program. */
export function forgetVault() {
  nextGeneration();
  closeDialog();
  clearPrompts();
  clearScreen();
}
