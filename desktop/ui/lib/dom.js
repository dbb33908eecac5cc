// Building and clearing elements. Nothing here parses markup, so a string can only become text.

import { placeOf, restoreFocus, returnFocus } from "./focus.js";

const SVG_NAMESPACE = "http://www.w3.org/2000/svg";

let lastId = 0;

export const uniqueId = () => `qx-${++lastId}`;

/**
 * Makes an element: h("p.qx-hint", { title: "…", onclick }, "text", child, [more]).
 * Attributes and children that are null, undefined or false are left out. `preferred` marks the
 * control that gets the focus when its screen or dialog opens.
 */
export function h(selector, attributes, ...children) {
  return build((tag) => document.createElement(tag), selector, attributes, children);
}

/** Like `h`, for SVG. */
export function svg(selector, attributes, ...children) {
  const create = (tag) => document.createElementNS(SVG_NAMESPACE, tag);
  return build(create, selector, attributes, children);
}

const isPresent = (value) => value !== null && value !== undefined && value !== false;
const nodes = (children) =>
  children.flat(Infinity).filter((child) => isPresent(child) && child !== "");

function build(create, selector, attributes = {}, children) {
  const [tag, ...classes] = selector.split(".");
  const element = create(tag);
  element.classList.add(...classes);
  element.append(...nodes(children));
  for (const [name, value] of Object.entries(attributes)) {
    if (!isPresent(value)) continue;
    if (name.startsWith("on")) element.addEventListener(name.slice(2), value);
    else if (name === "value") element.value = value;
    else if (name === "preferred") element.dataset.preferred = "";
    else element.setAttribute(name, value === true ? "" : value);
  }
  return element;
}

/** Blanks the secrets in an element on its way out: a timer may keep it alive for a while. */
export function scrub(element) {
  for (const input of element.querySelectorAll("input, textarea")) input.value = "";
  for (const secret of element.querySelectorAll(".qx-secret, .qx-code, .qx-notes")) {
    secret.replaceChildren();
    // A one-time code is also spelled out for screen readers.
    secret.removeAttribute("aria-label");
  }
  for (const picture of element.querySelectorAll("img")) picture.removeAttribute("src");
}

export function empty(parent) {
  scrub(parent);
  parent.replaceChildren();
}

/**
 * Replaces the content. When it held the focus, the new control of the same name gets it, or else
 * the heading of its region; a focus that an earlier redraw dropped comes back too.
 */
export function fill(parent, ...children) {
  const focused = parent.contains(document.activeElement) ? placeOf() : null;
  scrub(parent);
  parent.replaceChildren(...nodes(children));
  if (focused) returnFocus(focused);
  else restoreFocus();
}

/** Replaces the content with the next step of a flow, and moves the focus into it. */
export function advance(parent, ...children) {
  fill(parent, children);
  focusPreferred(parent);
}

/** The control that a screen or a step starts on shows that it has the focus. */
export function focusPreferred(parent) {
  parent.querySelector("[data-preferred]")?.focus({ focusVisible: true });
}

/** Calls `tick` now and then every second, until `element` has left the page or `tick` says false. */
export function everySecond(element, tick) {
  const timer = setInterval(() => {
    if (!element.isConnected || tick() === false) clearInterval(timer);
  }, 1000);
  tick();
}
