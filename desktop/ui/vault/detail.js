// The right column, which shows one view at a time: nothing, an item, the editor or the settings.

import { invoke } from "../ipc.js";
import { lockup } from "../lib/brand.js";
import { errorLine } from "../lib/controls.js";
import { fill, focusPreferred, h } from "../lib/dom.js";
import { settingsView } from "../settings/settings.js";
import { editorView } from "./editor.js";
import { itemView, withoutSecrets } from "./item.js";

export class Detail {
  element = h("section.qx-detail", { "aria-label": "Details" });
  #request = 0;
  #drawnItem = null;

  /** "empty", "item", "editor" or "settings". */
  get view() {
    return this.element.dataset.view;
  }

  showEmpty() {
    this.#begin("empty");
    this.#draw(
      h("div.qx-detail-empty", {}, lockup("large"), h("p", {}, "Choose an item to see it here.")),
    );
  }

  showEditor() {
    this.#begin("editor");
    // Cancel takes the form, and the focus with it: it goes back to where the editor was opened.
    const opener = document.activeElement;
    const cancel = () => {
      this.showEmpty();
      if (opener?.isConnected) opener.focus();
    };
    this.#draw(editorView({ onCancel: cancel }));
    focusPreferred(this.element);
  }

  /** Leaves the view alone when it already shows the item as it is now. */
  async showItem(id) {
    const isWanted = this.#begin("item");
    try {
      const item = withoutSecrets(await invoke("get_item", { id }));
      const drawn = JSON.stringify(item);
      if (!isWanted() || drawn === this.#drawnItem) return;
      this.#draw(itemView(item));
      this.#drawnItem = drawn;
    } catch (failure) {
      if (isWanted()) this.#draw(errorLine(failure));
    }
  }

  /** Scrolls to the section of that name, or else stays where the settings were scrolled to. */
  async showSettings(section) {
    const scrollTop = this.view === "settings" ? this.element.scrollTop : 0;
    const isWanted = this.#begin("settings");
    const redraw = async () => isWanted() && this.showSettings();
    const content = await settingsView(redraw).catch(errorLine);
    if (!isWanted()) return;
    this.#draw(content, scrollTop);
    if (section) content.querySelector(`[aria-label="${section}"]`)?.scrollIntoView();
  }

  // Answers may come late or out of order: only the last view that was asked for is drawn.
  #begin(view) {
    const request = ++this.#request;
    this.element.dataset.view = view;
    return () => request === this.#request && this.element.isConnected;
  }

  #draw(content, scrollTop = 0) {
    this.#drawnItem = null;
    fill(this.element, content);
    this.element.scrollTop = scrollTop;
  }
}
