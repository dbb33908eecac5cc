import { hint, row, rowText } from "../lib/controls.js";
import { h } from "../lib/dom.js";

/** A row that names a setting, with its control on the right. */
export function settingRow({ name, explanation, error }, control) {
  if (!control.hasAttribute("aria-label")) control.setAttribute("aria-label", name);
  return row(
    rowText(h("div.qx-setting-name", {}, name), explanation && hint(explanation), error),
    control,
  );
}
