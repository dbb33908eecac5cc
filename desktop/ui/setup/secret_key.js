// Shows a new vault's Secret Key, this once.

import { tryInvoke } from "../ipc.js";
import { kitPicture, secretText } from "../lib/codes.js";
import { button } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { nextGeneration, showCard } from "../page.js";
import { render } from "../router.js";

const ADVICE =
  "Write it down, or print this screen, and keep it with your Emergency Kit. Every new device " +
  "needs it with your master password. This computer remembers it.";
const KIT_CAPTION =
  "Setup code for your Emergency Kit (server, account and Secret Key; keep it as safe as the " +
  "Secret Key):";

export async function showSecretKey(secretKey) {
  const kit = await tryInvoke("kit_qr");
  nextGeneration();
  showCard(
    { stage: "open", wide: true },
    // The heading takes the focus, so that a second Enter cannot dismiss the key unread.
    h("h1", { tabindex: -1, preferred: true }, "Your Secret Key"),
    h("p.qx-secret-box", {}, secretText(secretKey)),
    h("p", {}, ADVICE),
    kit && h("div.qx-qr-sheet", {}, h("p.qx-muted", {}, KIT_CAPTION), kitPicture(kit)),
    button("Continue", { kind: "primary", onclick: render }),
  );
}
