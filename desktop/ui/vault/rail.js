// The left column: the filters and the way to the settings.

import { banner } from "../lib/controls.js";
import { fill, h } from "../lib/dom.js";
import { icon } from "../lib/icons.js";
import { tagFilter } from "./search.js";

/** Stands in for a filter as the name of the Settings entry. */
export const SETTINGS = "settings";

/** `choose` is called with the filter of the entry that the user picks, or with SETTINGS. */
export function createRail({ ipcError, footer, choose }) {
  const heading = (text) => h("h2.qx-label", {}, text);
  const entry = (name, iconName, label) =>
    h(
      "button.qx-rail-entry",
      { type: "button", "data-entry": name, onclick: () => choose(name) },
      icon(iconName),
      h("span", {}, label),
    );

  const tagSection = h("div.qx-rail-tags.qx-slot");
  const element = h(
    "nav.qx-rail",
    { "aria-label": "Categories" },
    heading("Vault"),
    entry("all", "key", "All items"),
    entry("favorites", "star", "Favourites"),
    tagSection,
    heading("Manage"),
    entry(SETTINGS, "gear", "Settings"),
    h("div.grow"),
    ipcError && banner("bad", "Browser connection unavailable", ipcError),
    footer,
  );

  return {
    element,

    showTags(tags) {
      const entries = tags.map((tag) => entry(tagFilter(tag), "tag", `#${tag}`));
      fill(tagSection, tags.length > 0 && heading("Tags"), entries);
    },

    markCurrent(name) {
      for (const each of element.querySelectorAll(".qx-rail-entry")) {
        if (each.dataset.entry === name) each.setAttribute("aria-current", "page");
        else each.removeAttribute("aria-current");
      }
    },
  };
}
