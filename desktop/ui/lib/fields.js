// Inputs and the forms around them.

import { h, uniqueId } from "./dom.js";

// Keeps what is typed away from spell checkers and from the web view's form memory.
const VERBATIM = {
  spellcheck: "false",
  autocapitalize: "off",
  autocorrect: "off",
  autocomplete: "off",
};

export function textInput(attributes) {
  return h("input.qx-input", { type: "text", autocomplete: "off", ...attributes });
}

export function passwordInput(attributes) {
  return textInput({ type: "password", ...VERBATIM, ...attributes });
}

export function monoInput(attributes) {
  return h("input.qx-input.qx-mono", { type: "text", ...VERBATIM, ...attributes });
}

export function addressInput(attributes) {
  return textInput({ type: "url", ...VERBATIM, ...attributes });
}

export function serverInput(address, attributes) {
  return addressInput({ value: address, placeholder: "https://vault.example.com", ...attributes });
}

export function monoArea(rows, attributes) {
  return h("textarea.qx-input.qx-mono", { rows, ...VERBATIM, ...attributes });
}

export const option = (value, label) => h("option", { value }, label);

export const select = (attributes, ...options) => h("select.qx-input", attributes, options);

export function toggle(checked, attributes) {
  return h("input.qx-switch", { type: "checkbox", role: "switch", checked, ...attributes });
}

export function markInvalid(input, invalid) {
  input.setAttribute("aria-invalid", invalid);
}

/** A labelled control with an optional hint. `beside` stands on the control's line. */
export function field(label, control, hint, beside) {
  control.id = uniqueId();
  if (hint) control.setAttribute("aria-describedby", `${control.id}-hint`);
  return h(
    "div.qx-field",
    {},
    h("label", { for: control.id }, label),
    beside ? h("div.line", {}, control, beside) : control,
    hint && h("p.qx-hint", { id: `${control.id}-hint` }, hint),
  );
}

/** Enter in a field submits it, unless its submit button is disabled. The program does the checking. */
export function form(submit, ...content) {
  function onsubmit(event) {
    event.preventDefault();
    submit();
  }
  return h("form.stack", { novalidate: true, onsubmit }, content);
}
