// Joining an account by showing a code to a device that is already in it.

import { invoke, tryInvoke } from "../ipc.js";
import { comparisonCode, countdown, qrPicture } from "../lib/codes.js";
import {
  actions,
  attempt,
  bold,
  button,
  disclosure,
  errorLine,
  hint,
  showError,
  steps,
  submitButton,
} from "../lib/controls.js";
import { fill, h } from "../lib/dom.js";
import { field, form, monoArea, serverInput } from "../lib/fields.js";
import { watchGeneration } from "../page.js";
import { render } from "../router.js";

const POLL_INTERVAL_MS = 2000;

export function phoneMode(flow) {
  const server = serverInput(flow.serverUrl, { preferred: !flow.serverUrl });
  const submit = submitButton("Show QR code");
  const error = errorLine();
  const isCurrent = watchGeneration();

  const start = () =>
    attempt({ buttons: [submit], error }, async () => {
      const join = await invoke("join_start", { serverUrl: server.value });
      if (isCurrent()) showQrSheet(flow, join);
    });

  return [
    h(
      "p",
      {},
      "Your phone sends this computer everything it needs. You'll only type your master password.",
    ),
    form(
      start,
      field("Your Tindrell server", server, "The address you open in a browser."),
      submit,
      error,
    ),
  ];
}

function showQrSheet(flow, join) {
  const status = h("div.qx-join-status", { role: "status" }, hint("Waiting for your phone…"));
  const error = errorLine();
  const expire = () => showError(error, "The code expired. Cancel and start again.");
  const cancel = () => tryInvoke("join_cancel").then(render);

  flow.show(
    h(
      "div.qx-qr-sheet",
      {},
      h(
        "div.stack",
        {},
        steps(
          "Open Tindrell on your phone.",
          ["Go to ", bold("Settings → Devices"), "."],
          ["Choose ", bold("Scan a computer's code"), "."],
        ),
        status,
        h("div.line", {}, button("Cancel", { preferred: true, onclick: cancel })),
      ),
      h(
        "div.qx-qr-side",
        {},
        qrPicture(join.qr_svg, "QR code for your phone"),
        countdown(join.expires_at, expire),
      ),
    ),
    error,
    joinCodeDisclosure(join.qr_text),
  );
  poll(flow, status, error).catch((failure) => showError(error, failure));
}

/** What polling answers once the join has ended, whatever ended it. */
const NO_JOIN = "no join in progress";

/** A failed poll may be a blip of the network or the server, so polling goes on. */
async function poll(flow, status, error) {
  const isCurrent = watchGeneration();
  let shownCode = null;
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, POLL_INTERVAL_MS));
    if (!isCurrent()) return;
    let answer;
    try {
      answer = await invoke("join_poll");
    } catch (failure) {
      if (!isCurrent()) return;
      // The line keeps the reason that ended the join.
      if (failure.message !== NO_JOIN || !error.hasChildNodes()) showError(error, failure);
      if (failure.message === NO_JOIN) return;
      continue;
    }
    if (!isCurrent()) return;
    error.replaceChildren();
    const { code, setup } = answer;
    if (setup) return flow.signIn(setup);
    if (!code || code === shownCode) continue;
    shownCode = code;
    fill(status, hint("Your phone should show:"), comparisonCode(code));
  }
}

function fitHeight(area) {
  const borders = area.offsetHeight - area.clientHeight;
  area.style.height = "auto";
  area.style.height = `${area.scrollHeight + borders}px`;
}

function joinCodeDisclosure(joinCode) {
  const area = monoArea(3, { readonly: true, value: joinCode, "aria-label": "Join code" });
  // The code wraps to more lines the narrower the window, and every line must show whole.
  new ResizeObserver(() => fitHeight(area)).observe(area);

  async function copy() {
    area.focus();
    area.select();
    try {
      await navigator.clipboard.writeText(area.value);
    } catch {
      document.execCommand("copy");
    }
  }

  return disclosure(
    "No phone? Approve from another computer",
    h(
      "p",
      {},
      "On a computer that is already signed in, open Settings → Devices → Approve a computer, " +
        "and paste this join code:",
    ),
    area,
    actions(button("Copy join code", { onclick: copy })),
  );
}
