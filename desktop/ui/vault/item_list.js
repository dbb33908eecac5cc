// The list of items. Only the rows in view exist, so its cost does not grow with the vault.

import { tile } from "../lib/controls.js";
import { fill, h } from "../lib/dom.js";
import { icon } from "../lib/icons.js";

const ROW_PITCH = 62; // The height of .qx-item and the gap below it.
const SPARE_ROWS = 6;

export class ItemList {
  #items = [];
  #selectedId = null;
  #onSelect;
  #rows = new Map(); // The rows that exist, by position.
  #canvas = h("div.qx-items-canvas");
  #notice = h("div.qx-items-notice.qx-slot", { role: "status" });
  #box;

  /** `onSelect` is called with the id of the item that the user picks. */
  constructor(onSelect) {
    this.#onSelect = onSelect;
    this.#box = h(
      "div.qx-items",
      {
        role: "listbox",
        "aria-label": "Items",
        tabindex: 0,
        onscroll: () => this.#drawRows(),
        onkeydown: (event) => this.#onKey(event),
      },
      this.#canvas,
    );
    new ResizeObserver(() => this.#drawRows()).observe(this.#box);
    this.element = h("div.qx-items-frame", {}, this.#box, this.#notice);
  }

  /** Shows these items, or `emptyNotice` when there are none. */
  show(items, emptyNotice) {
    this.#items = items;
    this.#rows.clear();
    this.#canvas.replaceChildren();
    this.#canvas.style.height = `${items.length * ROW_PITCH}px`;
    fill(this.#notice, items.length === 0 && emptyNotice);
    this.#drawRows();
  }

  markSelected(id) {
    this.#selectedId = id;
    this.#drawRows();
  }

  scrollToTop() {
    this.#box.scrollTop = 0;
  }

  /** Takes the focus, bringing the selected item into view, or selecting the first when it isn't listed. */
  enter() {
    this.#box.focus();
    this.#pick(Math.max(0, this.#selectedPosition()));
  }

  scrollToSelected() {
    const top = Math.max(0, this.#selectedPosition()) * ROW_PITCH;
    const lowest = top + ROW_PITCH - this.#box.clientHeight;
    this.#box.scrollTop = Math.min(top, Math.max(lowest, this.#box.scrollTop));
    this.#drawRows();
  }

  #selectedPosition() {
    return this.#items.findIndex((item) => item.id === this.#selectedId);
  }

  #pick(position) {
    const item = this.#items[position];
    if (!item) return;
    this.#onSelect(item.id);
    this.scrollToSelected();
  }

  #onKey(event) {
    const at = this.#selectedPosition();
    const last = this.#items.length - 1;
    const pageRows = Math.floor(this.#box.clientHeight / ROW_PITCH);
    const target = {
      ArrowDown: at + 1,
      ArrowUp: at - 1,
      PageDown: at + pageRows,
      PageUp: at - pageRows,
      Home: 0,
      End: last,
      Enter: at,
      " ": at,
    }[event.key];
    if (target === undefined) return;
    event.preventDefault();
    this.#pick(Math.min(last, Math.max(0, target)));
  }

  // Rows that stay in view are kept, so that scrolling never takes one from under the pointer.
  #drawRows() {
    const { scrollTop, clientHeight } = this.#box;
    const first = Math.max(0, Math.floor(scrollTop / ROW_PITCH) - SPARE_ROWS);
    const end = Math.min(
      this.#items.length,
      Math.ceil((scrollTop + clientHeight) / ROW_PITCH) + SPARE_ROWS,
    );

    for (const [position, row] of this.#rows) {
      if (position >= first && position < end) continue;
      row.remove();
      this.#rows.delete(position);
    }
    this.#box.removeAttribute("aria-activedescendant");
    for (let position = end - 1; position >= first; position--) {
      const row = this.#rows.get(position) ?? this.#addRow(position);
      const selected = this.#items[position].id === this.#selectedId;
      row.setAttribute("aria-selected", selected);
      if (selected) this.#box.setAttribute("aria-activedescendant", row.id);
    }
  }

  #addRow(position) {
    const { title, username, favorite } = this.#items[position];
    const row = h(
      "button.qx-item",
      {
        type: "button",
        role: "option",
        id: `qx-item-${position}`,
        tabindex: -1,
        "aria-posinset": position + 1,
        "aria-setsize": this.#items.length,
        onclick: () => {
          // The focus stays with the list, because a row is removed once it scrolls out of view.
          this.#box.focus();
          this.#pick(position);
        },
      },
      tile(title),
      h(
        "span.qx-item-text",
        {},
        h("span.qx-item-title", {}, title),
        username && h("span.qx-item-user", {}, username),
      ),
      favorite && icon("star", "Favourite"),
    );
    row.style.top = `${position * ROW_PITCH}px`;
    this.#canvas.insertBefore(row, this.#rows.get(position + 1) ?? null);
    this.#rows.set(position, row);
    return row;
  }
}
