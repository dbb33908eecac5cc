// The first screen of a computer without a vault: four ways to get one.

import { tryInvoke } from "../ipc.js";
import { segmented } from "../lib/controls.js";
import { advance, h } from "../lib/dom.js";
import { keyWarning } from "../lib/notices.js";
import { nextGeneration, showCard, watchGeneration } from "../page.js";
import { createMode } from "./create.js";
import { kitMode, pasteMode } from "./setup_code.js";
import { phoneMode } from "./phone.js";
import { signInStep } from "./sign_in.js";

const MODES = { phone: phoneMode, kit: kitMode, paste: pasteMode, create: createMode };

const LABELS = {
  phone: "Use my phone",
  kit: "Emergency Kit",
  paste: "Paste setup code",
  create: "New vault",
};

export async function showSetup(mode = "phone") {
  const isCurrent = watchGeneration();
  const status = await tryInvoke("sync_status");
  if (!isCurrent()) return;

  const content = h("div.stack");
  const flow = {
    serverUrl: status?.server_url ?? "",
    show: (...step) => advance(content, step),
    signIn: (setup) => advance(content, signInStep(setup)),
  };
  content.append(...MODES[mode](flow));

  const modes = segmented("How to set up", LABELS, mode, switchMode);
  showCard(
    { stage: "new", wide: true },
    h("h1", {}, "Set up Tindrell on this computer"),
    modes,
    status?.key_warning && keyWarning(status.key_warning),
    content,
  );
  if (!content.contains(document.activeElement)) modes.querySelector("[aria-pressed=true]").focus();
}

async function switchMode(mode) {
  nextGeneration();
  const isCurrent = watchGeneration();
  await tryInvoke("join_cancel");
  if (isCurrent()) await showSetup(mode);
}
