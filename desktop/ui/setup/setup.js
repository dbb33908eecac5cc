// The first screen of a computer without a vault: four ways to get one.

import { tryInvoke } from "../ipc.js";
import { tabList } from "../lib/controls.js";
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

/** With `onTabs`, the focus stays on the tabs, as when the arrow keys chose the mode. */
export async function showSetup(mode = "phone", onTabs = false) {
  const isCurrent = watchGeneration();
  const status = await tryInvoke("sync_status");
  if (!isCurrent()) return;

  const modes = tabList("How to set up", LABELS, mode, switchMode);
  const content = h("div.stack", { role: "tabpanel", "aria-labelledby": modes.labelledBy });
  const flow = {
    serverUrl: status?.server_url ?? "",
    show: (...step) => advance(content, step),
    signIn: (setup) => advance(content, signInStep(setup)),
  };
  content.append(...MODES[mode](flow));

  showCard(
    { stage: "new", wide: true },
    h("h1", {}, "Set up Tindrell on this computer"),
    modes.element,
    status?.key_warning && keyWarning(status.key_warning),
    content,
  );
  if (onTabs || !content.contains(document.activeElement)) {
    modes.element.querySelector("[aria-selected=true]").focus();
  }
}

async function switchMode(mode, onTabs) {
  nextGeneration();
  const isCurrent = watchGeneration();
  await tryInvoke("join_cancel");
  if (isCurrent()) await showSetup(mode, onTabs);
}
