// Banners that more than one screen shows.

import { banner } from "./controls.js";

export const keyWarning = (text) => banner("warning", "Your device key is stored in a file", text);

export const ALARM_TITLE = "Tindrell stopped syncing this vault";

export function alarmBanner() {
  return banner(
    "bad",
    ALARM_TITLE,
    "Your server sent an older or altered copy of it. Your data on this device is unchanged. " +
      "Check your server before syncing again.",
  );
}
