// Secrets, codes and fingerprints, set so that they can be read out and compared.

import { everySecond, h } from "./dom.js";
import { inGroupsOfFour, minutesAndSeconds, secretRuns, unixNow } from "./format.js";

export function secretText(secret) {
  const runs = secretRuns(secret).map(({ kind, text }) => h(`span.qx-${kind}`, {}, text));
  return h("span.qx-secret", {}, runs);
}

/** The digits that two devices show to prove that they talk to each other. */
export const comparisonCode = (code) => h("p.qx-code.large", {}, code);

export function fingerprint(text, size = "small") {
  return h(`p.qx-fingerprint.${size}`, {}, inGroupsOfFour(text));
}

export const qrPicture = (address, alt) =>
  h("img.qx-qr", { src: address, alt, draggable: "false" });

export const kitPicture = (address) => qrPicture(address, "Emergency Kit setup code");

/** Counts down to `expiresAt`, and calls `onEnd` once if it is still on the page by then. */
export function countdown(expiresAt, onEnd) {
  const element = h("p.qx-countdown", { role: "timer" });
  everySecond(element, () => {
    const left = Math.max(0, Math.round(expiresAt - unixNow()));
    element.textContent = `Expires in ${minutesAndSeconds(left)}`;
    if (left > 0 || !element.isConnected) return true;
    onEnd();
    return false;
  });
  return element;
}
