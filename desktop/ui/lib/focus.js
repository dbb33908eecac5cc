// Where the keyboard is. A control that is disabled, drawn again or closed drops the focus to the
// page's body, and the next Tab would start again at the top; these give the focus back instead.
// Tab also stays within the page: past its last control WebKit would hand the focus to the window,
// which has nothing else to focus and gives it back to the page with nothing focused.

const CONTROLS = "button, input, select, textarea, summary, [tabindex]";
const REGIONS = "section[aria-label], nav[aria-label], [role=dialog]";
const HEADINGS = "h1, h2, h3";

/** The control that had the focus last, which is where a dropped focus came from. */
let lastFocused = null;
/** Where the focus goes back to once its control can take it again, until the user moves on. */
let held = null;

/** The controls inside `parent` that the Tab key reaches, in order. */
export function tabStops(parent) {
  return [...parent.querySelectorAll(CONTROLS)].filter(
    (control) => control.tabIndex >= 0 && isUsable(control) && stopOf(control) === control,
  );
}

// A group of radio buttons is one stop, as the browser has it: the checked button, or the first
// when none is. Any other control is a stop of its own.
function stopOf(control) {
  if (control.type !== "radio" || !control.name) return control;
  const group = [...document.getElementsByName(control.name)].filter(
    (each) => each.type === "radio" && each.form === control.form && isUsable(each),
  );
  return group.find((each) => each.checked) ?? group[0] ?? control;
}

function nameOf(control) {
  const label = control.getAttribute("aria-label") ?? control.labels?.[0]?.textContent;
  return (label ?? control.textContent).trim();
}

const isUsable = (control) =>
  control.isConnected && !control.disabled && control.offsetParent && !control.closest("[inert]");

const isDropped = () => !document.activeElement || document.activeElement === document.body;

/**
 * A place to give the focus back to: `control` (the focused one, or the one that just lost the
 * focus by being disabled), its new copy of the same name in the same region, or else the heading
 * of what took its place there.
 */
export function placeOf(control = isDropped() ? lastFocused : document.activeElement) {
  if (!control || control === document.body) return null;
  const region = control.closest(REGIONS)?.getAttribute("aria-label") ?? null;
  const name = nameOf(control);
  const scope = regionNamed(region);
  const twins = scope ? tabStops(scope).filter((each) => nameOf(each) === name) : [];
  return { control, region, name, index: Math.max(0, twins.indexOf(control)) };
}

/** Gives the focus to `place` now, or, while its copy is drawn but busy, once it can take it. */
export function returnFocus(place) {
  held = place && !giveBack(place) ? place : null;
}

/** Gives the focus back to the focused control when a redraw or a busy spell drops it. */
export function holdFocus() {
  held = placeOf();
}

/** Called after every redraw: a dropped focus goes back to where it was held. */
export function restoreFocus() {
  if (held && isDropped()) returnFocus(held);
}

// Whether the focus has settled; false while the control, or its copy, is there but busy.
function giveBack({ control, region, name, index }) {
  if (isUsable(control)) return focusOn(control);
  if (control.isConnected) return false;
  const scope = regionNamed(region);
  if (!scope) return true;
  const twins = [...scope.querySelectorAll(CONTROLS)].filter((each) => nameOf(each) === name);
  const usable = twins.filter(isUsable);
  if (usable.length > 0) return focusOn(usable[Math.min(index, usable.length - 1)]);
  if (twins.length > 0) return false;
  const heading = scope.querySelector(HEADINGS);
  if (!heading) return true;
  if (!heading.hasAttribute("tabindex")) heading.tabIndex = -1;
  return focusOn(heading);
}

function regionNamed(label) {
  if (label === null) return document.getElementById("app");
  const regions = [...document.querySelectorAll(REGIONS)];
  return regions.find((each) => each.getAttribute("aria-label") === label) ?? null;
}

// A place given back is the keyboard's, so its ring shows, whatever moved the focus last. The
// page scrolls it into view with its label, which the browser's own scrolling would leave out.
function focusOn(element) {
  element.focus({ preventScroll: true, focusVisible: true });
  return true;
}

// Past the last stop Tab comes back to the first, and Shift+Tab the other way. The layers behind
// a dialog are inert, so while one is open the stops that are left are the dialog's.
function cycleTab(event) {
  // A dropped focus goes on from where its control was, which WebKit remembers.
  if (isDropped()) return;
  const stops = tabStops(document.body);
  const active = stopOf(document.activeElement);
  const [edge, wrapped] = event.shiftKey ? [stops[0], stops.at(-1)] : [stops.at(-1), stops[0]];
  const ahead = event.shiftKey
    ? Node.DOCUMENT_POSITION_PRECEDING
    : Node.DOCUMENT_POSITION_FOLLOWING;
  // From a heading, or from a dialog's sheet, Tab goes on as long as a stop lies that way.
  const goesOn = stops.includes(active)
    ? active !== edge
    : stops.some((stop) => active.compareDocumentPosition(stop) & ahead);
  if (goesOn) return;
  event.preventDefault();
  wrapped?.focus();
}

document.addEventListener("focusin", ({ target }) => {
  lastFocused = target;
  held = null;
});
// A pointer press takes the user somewhere else: a dropped focus is theirs to place.
document.addEventListener("mousedown", () => (held = null), { passive: true });
document.addEventListener("keydown", (event) => {
  if (event.code === "Tab" && !event.defaultPrevented && !event.ctrlKey && !event.altKey) {
    cycleTab(event);
  }
});
