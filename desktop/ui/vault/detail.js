// The right column, which shows one view at a time: nothing, an item, the editor or the settings.

import { invoke } from "../ipc.js";
import { lockup } from "../lib/brand.js";
import { errorLine } from "../lib/controls.js";
import { fill, focusPreferred, h } from "../lib/dom.js";
import { placeOf, returnFocus } from "../lib/focus.js";
import { revealFocus } from "../lib/reveal.js";
import { settingsView } from "../settings/settings.js";
import { editorView } from "./editor.js";
import { itemView, withoutSecrets } from "./item.js";

export class Detail {
  element = h("section.qx-detail", { "aria-label": "Details" });
  #request = 0;
  #drawnItem = null;
  #showSyncStatus = null;

  /** "empty", "item", "editor" or "settings". */
  get view() {
    return this.element.dataset.view;
  }

  showEmpty() {
    this.#begin("empty");
    this.#draw(
      h("div.qx-detail-empty", {}, lockup("large"), h("h2", {}, "Choose an item to see it here.")),
    );
  }

  showEditor() {
    this.#begin("editor");
    // Cancel takes the form, and the focus with it: it goes back to where the editor was opened.
    const opener = placeOf();
    const cancel = () => {
      this.showEmpty();
      returnFocus(opener);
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
    const settings = await settingsView(redraw).catch((failure) => ({ view: errorLine(failure) }));
    if (!isWanted()) return;
    this.#draw(settings.view, scrollTop);
    this.#showSyncStatus = settings.showSyncStatus;
    if (section) settings.view.querySelector(`[aria-label="${section}"]`)?.scrollIntoView();
  }

  /** Keeps the settings, when they are shown, in step with the rail. */
  showSyncStatus(status) {
    if (this.view === "settings") this.#showSyncStatus?.(status);
  }

  // Answers may come late or out of order: only the last view that was asked for is drawn.
  #begin(view) {
    const request = ++this.#request;
    this.element.dataset.view = view;
    return () => request === this.#request && this.element.isConnected;
  }

  #draw(content, scrollTop = 0) {
    this.#drawnItem = null;
    this.#showSyncStatus = null;
    fill(this.element, content);
    // Where the settings were scrolled to, unless that hides the focus that `fill` gave back.
    this.element.scrollTop = scrollTop;
    revealFocus(this.element);
  }
}
