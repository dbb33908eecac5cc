// The unlocked vault: the rail, the list and the detail, and how they steer each other.

import { invoke, tryInvoke } from "../ipc.js";
import { button, errorLine, iconButton } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { textInput } from "../lib/fields.js";
import { icon } from "../lib/icons.js";
import { tagsInUse } from "../lib/tags.js";
import { page, showScreen, watchGeneration } from "../page.js";
import { forgetVault, render } from "../router.js";
import { Detail } from "./detail.js";
import { ItemList } from "./item_list.js";
import { createRail, SETTINGS } from "./rail.js";
import { indexItems, searchItems, tagFilter } from "./search.js";
import { createSyncArea } from "./sync_area.js";

// The user's place outlasts the screen.
let filter = "all";
let selectedId = null;

export async function showVault(state) {
  const isCurrent = watchGeneration();
  // The status is read before and after, so that a sync that ends in between counts as a change.
  const status = await tryInvoke("sync_status");
  const listing = await listItems();
  if (!isCurrent()) return;
  page.vault = new VaultScreen(state, listing, status);
  await page.vault.refreshSyncStatus();
}

async function listItems() {
  try {
    return { items: await invoke("list_items") };
  } catch (failure) {
    return { items: [], failure };
  }
}

async function lock() {
  forgetVault();
  await tryInvoke("lock");
  await render();
}

class VaultScreen {
  #index = [];
  #emptyNotice;
  #changes;
  #reloads = 0;
  /** The last reload asked for, which an overtaken one waits on. */
  #reloading = null;
  #list = new ItemList((id) => this.#select(id));
  #detail = new Detail();
  #syncArea = createSyncArea((section) => this.#openSettings(section));
  #rail;
  #search = textInput({
    type: "search",
    placeholder: "Search",
    "aria-label": "Search items",
    spellcheck: "false",
    preferred: true,
    oninput: () => this.#narrow(),
    onkeydown: (event) => this.#onSearchKey(event),
  });

  constructor(state, listing, status) {
    this.#rail = createRail({
      ipcError: state.ipc_error,
      footer: this.#syncArea.footer,
      choose: (name) => (name === SETTINGS ? this.#openSettings() : this.#setFilter(name)),
    });
    const controls = [this.#syncArea.pillSlot, iconButton("lock", "Lock", { onclick: lock })];
    showScreen(
      { stage: "open", layout: "shell", controls },
      this.#syncArea.alarmSlot,
      h("div.qx-columns", {}, this.#rail.element, this.#listPane(), this.#detail.element),
    );
    this.#setItems(listing);
    this.#select(selectedId);
    this.#list.scrollToSelected();
    this.#changes = status?.changes;
    if (status) this.#syncArea.draw(status);
  }

  /**
   * Lists the items again, and resolves once the open item is drawn as it is now, also when a later
   * reload, as a sync's, drew it. The search, an open editor and the settings are left alone.
   */
  reload() {
    const request = ++this.#reloads;
    const reloading = this.#listAgain(request);
    // A reload that began while this one was starting is the later one, and keeps its place.
    if (request === this.#reloads) this.#reloading = reloading;
    return reloading;
  }

  async #listAgain(request) {
    const listing = await listItems();
    if (page.vault !== this) return;
    if (request !== this.#reloads) return this.#reloading;
    this.#setItems(listing);
    if (this.#detail.view === "item") await this.#select(selectedId);
  }

  async redrawSettings() {
    if (this.#detail.view === "settings") await this.#detail.showSettings();
  }

  showSyncStatus(status) {
    this.#syncArea.draw(status);
    this.#detail.showSyncStatus(status);
    if (status.changes !== this.#changes) this.reload();
    this.#changes = status.changes;
  }

  async refreshSyncStatus() {
    const status = await tryInvoke("sync_status");
    if (status && page.vault === this) this.showSyncStatus(status);
  }

  #listPane() {
    const newItem = button([icon("plus"), h("span", {}, "New item")], {
      kind: "primary",
      onclick: () => this.#openEditor(),
    });
    const searchBox = h("div.qx-search", {}, icon("search"), this.#search);
    return h(
      "div.qx-list-pane",
      {},
      h("div.qx-list-tools", {}, searchBox, newItem),
      this.#list.element,
    );
  }

  #setItems({ items, failure }) {
    this.#index = indexItems(items);
    if (failure) this.#emptyNotice = errorLine(failure);
    else if (items.length > 0) this.#emptyNotice = "Nothing matches.";
    else this.#emptyNotice = "No items yet. Choose “New item” to add a login.";

    const tags = tagsInUse(items);
    if (!["all", "favorites", ...tags.map(tagFilter)].includes(filter)) filter = "all";
    if (!items.some((item) => item.id === selectedId)) selectedId = null;
    this.#rail.showTags(tags);
    this.#markPlace();
    this.#drawList();
  }

  #drawList() {
    this.#list.show(searchItems(this.#index, filter, this.#search.value), this.#emptyNotice);
  }

  #markPlace() {
    const inSettings = this.#detail.view === "settings";
    this.#rail.markCurrent(inSettings ? SETTINGS : filter);
    this.#list.markSelected(inSettings ? null : selectedId);
  }

  #narrow() {
    this.#list.scrollToTop();
    this.#drawList();
  }

  #onSearchKey(event) {
    if (event.key !== "ArrowDown" && event.key !== "Enter") return;
    event.preventDefault();
    this.#list.enter();
  }

  #setFilter(name) {
    filter = name;
    if (this.#detail.view === "settings") this.#select(selectedId);
    this.#markPlace();
    this.#narrow();
  }

  #select(id) {
    selectedId = id;
    const shown = id ? this.#detail.showItem(id) : this.#detail.showEmpty();
    this.#markPlace();
    return shown;
  }

  #openEditor() {
    selectedId = null;
    this.#detail.showEditor();
    this.#markPlace();
  }

  #openSettings(section) {
    this.#detail.showSettings(section);
    this.#markPlace();
  }
}
