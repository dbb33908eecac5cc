// Whatever takes the focus shows, with what says what it is: a field's label, a row's name and,
// above a form's first field, the form's heading where both fit. The browser scrolls only the
// control itself into view, and nothing when the program gives the focus back.

import { tabStops } from "./focus.js";

/** Where a form's heading is: the section, view or sheet that holds it. */
const HEADED = "section, .qx-view, .qx-sheet";

/**
 * A pointer press focuses what is under the pointer, which shows already. Scrolling then would
 * move it away before the button is released, and the click would be lost.
 */
let pointing = false;

function reveal(control) {
  const form = control.closest("form");
  const isFirst = form && tabStops(form)[0] === control;
  const heading = isFirst ? form.closest(HEADED)?.querySelector("h1, h2, h3") : null;
  // The widest first: what does not fit with the control is scrolled away again.
  for (const part of [heading, control.closest(".qx-field, .qx-row"), control]) {
    part?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }
}

/** Brings the focus back into view when `view`, which holds it, was scrolled away from it. */
export function revealFocus(view) {
  if (view.contains(document.activeElement)) reveal(document.activeElement);
}

const listen = (type, listener) =>
  document.addEventListener(type, listener, { capture: true, passive: true });
listen("mousedown", () => (pointing = true));
listen("mouseup", () => (pointing = false));
listen("keydown", () => (pointing = false));
listen("focusin", ({ target }) => pointing || reveal(target));
