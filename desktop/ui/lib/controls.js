// Buttons, error lines, banners and the other small pieces that screens are made of.

import { fill, h, uniqueId } from "./dom.js";
import { holdFocus, restoreFocus } from "./focus.js";
import { errorText, tileOf } from "./format.js";
import { icon } from "./icons.js";

const BANNER_ICONS = { info: "info", warning: "warning", bad: "stop" };
const PILL_ICONS = { ok: "check", wait: "clock", off: "offline", bad: "stop" };
const COPIED_MS = 1500;

/** `kind` is "quiet", "primary", "danger", "risky" or "text"; `size` is "small", "medium" or "large". */
export function button(label, { kind = "quiet", size = "medium", ...attributes } = {}) {
  return h(`button.qx-button.qx-${kind}.${size}`, { type: "button", ...attributes }, label);
}

/** The button that a form's Enter key presses. */
export function submitButton(label, options) {
  return button(label, { kind: "primary", type: "submit", ...options });
}

export function iconButton(name, label, attributes) {
  const element = h("button.qx-icon-button", { type: "button", ...attributes });
  relabel(element, name, label);
  return element;
}

/** Gives an icon button another icon and label. */
export function relabel(element, name, label) {
  element.replaceChildren(icon(name));
  element.setAttribute("aria-label", label);
  element.title = label;
}

/** Says "Copied" for a moment when `copy` succeeds, and nothing when it fails. */
export function copyButton(label, copy) {
  const element = iconButton("copy", label, { onclick: () => copy().then(confirm, () => {}) });
  let timer;

  function show(copied) {
    relabel(element, copied ? "check" : "copy", copied ? "Copied" : label);
    element.classList.toggle("qx-done", copied);
  }

  function confirm() {
    show(true);
    clearTimeout(timer);
    timer = setTimeout(() => show(false), COPIED_MS);
  }

  return element;
}

export const actions = (...buttons) => h("div.qx-actions", {}, buttons);

/** A line that takes no room until `showError` gives it something to say. */
export function errorLine(failure) {
  const line = h("p.qx-error", { role: "alert" });
  if (failure) showError(line, failure);
  return line;
}

export function showError(line, failure) {
  fill(line, icon("stop"), h("span", {}, errorText(failure)));
  line.scrollIntoView({ block: "nearest" });
}

/**
 * Runs what a button asked for. Meanwhile the buttons are disabled and the first one reads
 * `busyLabel`; a failure goes to the `error` line. Resolves to whether the action succeeded.
 */
export async function attempt({ buttons = [], error, busyLabel }, action) {
  // Disabling a button takes the focus from it; it comes back when the work is done.
  holdFocus();
  const label = buttons[0]?.textContent;
  error.replaceChildren();
  for (const each of buttons) each.disabled = true;
  if (busyLabel) buttons[0].textContent = busyLabel;
  try {
    await action();
    return true;
  } catch (failure) {
    showError(error, failure);
    return false;
  } finally {
    for (const each of buttons) each.disabled = false;
    if (busyLabel) buttons[0].textContent = label;
    restoreFocus();
  }
}

/** `kind` is "info", "warning" or "bad". Each text of the body becomes a paragraph. */
export function banner(kind, title, ...body) {
  const paragraphs = body.map((each) => (typeof each === "string" ? h("p", {}, each) : each));
  return h(
    `div.qx-banner.qx-${kind}`,
    { role: kind === "bad" ? "alert" : "status" },
    icon(BANNER_ICONS[kind]),
    h("div.qx-banner-body", {}, h("strong", {}, title), paragraphs),
  );
}

/** `kind` is "ok", "wait", "off" or "bad": it gives the colour, and the icon unless `iconName` does. */
export const pill = (kind, text, iconName = PILL_ICONS[kind]) =>
  h(`span.qx-pill.qx-${kind}`, {}, icon(iconName), text);

export function tile(title, size = "medium") {
  const { number, letter } = tileOf(title);
  return h(`span.qx-tile.t${number}.${size}`, { "aria-hidden": "true" }, letter);
}

export const bold = (text) => h("strong", {}, text);

/**
 * A heading that may hold a title that the user typed. A long one is cut to a few lines; the whole
 * of it stays in the tooltip and, for screen readers, in the text.
 */
export const clamped = (tag, text) => h(`${tag}.qx-clamp`, { title: text }, text);

/** A user name or an address. It breaks after its punctuation, and inside a word only if it must. */
export function breakable(text) {
  const parts = text.split(/(?<=[^\p{L}\p{N}])(?=[\p{L}\p{N}])/u);
  return parts.flatMap((part, index) => (index === 0 ? part : [h("wbr"), part]));
}

export const hint = (...content) => h("p.qx-hint", {}, content);

export const card = (...rows) => h("div.qx-card", {}, rows);

export const row = (...content) => h("div.qx-row", {}, content);

/** The text side of a row, which takes the room that the controls leave. */
export const rowText = (...lines) => h("div.qx-row-text", {}, lines);

/** A row of a small label above a value, with its buttons. */
export function valueRow(label, value, ...buttons) {
  return row(rowText(h("div.qx-label", {}, label), h("div.qx-value", {}, value)), buttons);
}

export function steps(...lines) {
  return h(
    "ol.qx-steps",
    {},
    lines.map((line) => h("li", {}, h("span", {}, line))),
  );
}

export function disclosure(summary, ...content) {
  return h("details.qx-disclosure", {}, h("summary", {}, summary), h("div.stack", {}, content));
}

/** A group of buttons of which one is pressed. `choices` maps each value to its label. */
export function segmented(label, choices, current, choose) {
  const buttons = Object.entries(choices).map(([value, text]) =>
    h(
      "button",
      {
        type: "button",
        "aria-pressed": String(value === current),
        onclick: (event) => press(event.currentTarget, value),
      },
      text,
    ),
  );

  function press(pressed, value) {
    for (const each of buttons) each.setAttribute("aria-pressed", each === pressed);
    choose(value);
  }

  return h("div.qx-segmented", { role: "group", "aria-label": label }, buttons);
}

/**
 * Tabs over one panel. Only the selected tab is a Tab stop; the arrow keys, Home and End select
 * another. `choose` gets the value, and whether the keys chose it, so that the focus can stay on
 * the tabs when the panel is drawn again. `labelledBy` is the selected tab's id, the panel's name.
 */
export function tabList(label, choices, current, choose) {
  const tabs = Object.entries(choices).map(([value, text]) =>
    h(
      "button",
      {
        type: "button",
        role: "tab",
        id: uniqueId(),
        "data-value": value,
        "aria-selected": String(value === current),
        tabindex: value === current ? 0 : -1,
        onclick: () => select(value, false),
      },
      text,
    ),
  );

  function select(value, byKeys) {
    for (const tab of tabs) {
      const selected = tab.dataset.value === value;
      tab.setAttribute("aria-selected", selected);
      tab.tabIndex = selected ? 0 : -1;
      if (selected && byKeys) tab.focus();
    }
    choose(value, byKeys);
  }

  function onkeydown(event) {
    const at = tabs.indexOf(event.target);
    const next = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: -1 }[event.key];
    if (at < 0 || next === undefined) return;
    event.preventDefault();
    select(tabs.at(next % tabs.length).dataset.value, true);
  }

  const element = h("div.qx-segmented", { role: "tablist", "aria-label": label, onkeydown }, tabs);
  const labelledBy = tabs.find((tab) => tab.dataset.value === current)?.id;
  return { element, labelledBy };
}
