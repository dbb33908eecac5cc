import { invoke } from "../ipc.js";
import { kitPicture } from "../lib/codes.js";
import { attempt, banner, button, errorLine } from "../lib/controls.js";
import { advance, fill, h } from "../lib/dom.js";

export function emergencyKitSection() {
  const element = h("div.stack.tight.start", { onkeydown: hideOnEscape });
  const error = errorLine();
  const show = button("Show Emergency Kit setup code", {
    onclick: () => attempt({ error }, reveal),
  });

  async function reveal() {
    const picture = await invoke("kit_qr");
    if (!element.isConnected) return;
    advance(
      element,
      banner(
        "warning",
        "This code contains your Secret Key",
        "Keep it as safe as your Emergency Kit.",
      ),
      kitPicture(picture),
      button("Hide", { preferred: true, onclick: hide }),
    );
    element.scrollIntoView({ block: "nearest" });
  }

  function hide() {
    fill(element, show, error);
    show.focus();
  }

  // Escape does what Hide does, as it closes a dialog.
  function hideOnEscape(event) {
    if (event.key === "Escape" && !element.contains(show)) hide();
  }

  element.append(show, error);
  return element;
}
