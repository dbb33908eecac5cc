// A new vault's Secret Key. It stands before the vault until the user has moved on from it, so
// that neither a server's refusal, nor a lock, nor a restart takes it away unread.

import { tryInvoke } from "../ipc.js";
import { kitPicture, secretText } from "../lib/codes.js";
import { button } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { load, store } from "../lib/storage.js";
import { showCard } from "../page.js";
import { render } from "../router.js";

const ADVICE =
  "Write it down, or print this screen, and keep it with your Emergency Kit. Every new device " +
  "needs it with your master password. This computer remembers it.";
const KIT_CAPTION =
  "Setup code for your Emergency Kit (server, account and Secret Key; keep it as safe as the " +
  "Secret Key):";

export const markSecretKeyUnread = (unread) => store("secretKeyUnread", unread ? "1" : "0");

/** What `showSecretKey` takes, or null when the user has seen it. */
export async function unreadSecretKey() {
  const secretKey = load("secretKeyUnread") === "1" && (await tryInvoke("secret_key"));
  return secretKey ? { secretKey, kit: await tryInvoke("kit_qr") } : null;
}

function moveOn() {
  markSecretKeyUnread(false);
  render();
}

// An Enter held down since the form that made the vault must not dismiss the key unread.
function heldEnter(event) {
  if (event.key === "Enter" && event.repeat) event.preventDefault();
}

export function showSecretKey({ secretKey, kit }) {
  showCard(
    { stage: "open", wide: true },
    h("h1", {}, "Your Secret Key"),
    h("p.qx-secret-box", {}, secretText(secretKey)),
    h("p", {}, ADVICE),
    kit && h("div.qx-qr-sheet", {}, h("p.qx-muted", {}, KIT_CAPTION), kitPicture(kit)),
    button("Continue", { kind: "primary", preferred: true, onclick: moveOn, onkeydown: heldEnter }),
  );
}
