import { actions } from "../lib/controls.js";
import { closeButton, openDialog } from "../lib/dialog.js";
import { ALARM_TITLE, alarmBanner } from "../lib/notices.js";

let wasShown = false;

/** Interrupts the user for the first alarm only; after that the banner under the title bar tells. */
export function showAlarmDialogOnce() {
  if (wasShown) return;
  wasShown = true;
  openDialog(
    { label: ALARM_TITLE },
    alarmBanner(),
    actions(closeButton("OK", { kind: "primary" })),
  );
}
