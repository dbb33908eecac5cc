// What the window says where the words depend on the vault, and that its words fit in it.

import assert from "node:assert/strict";
import { test } from "node:test";
import { keyboardOf } from "../support/display.js";
import { PASSWORD } from "../support/headless.js";
import { startServer } from "../support/onboarding.js";
import { SETUP_CODE } from "../support/sync_server/index.js";
import { openVault, openWindow } from "../support/window.js";

const WHAT_TO_TYPE =
  "Enter the server's full address, starting with https:// (for example https://vault.example.com).";

// Runs in the page: the text of the error line that shows one.
const shownError = () =>
  [...document.querySelectorAll(".qx-error")].map((line) => line.innerText.trim()).find(Boolean);

// Runs in the page: every label, summary and row name that speaks of pins.
const pinNames = () =>
  [...document.querySelectorAll("label, summary, .qx-row-text > :first-child")]
    .map((each) => each.textContent.trim())
    .filter((text) => /\bpins?\b/i.test(text));

/** Types `address` into the server field, presses `button`, and returns the error line's text. */
async function refusal(app, address, button) {
  await app.run(() =>
    document.querySelectorAll(".qx-error").forEach((line) => line.replaceChildren()),
  );
  await app.fill({ "Your Tindrell server": address });
  await app.click(button);
  return app.waitFor(shownError);
}

test("setup tells what to type for a server address, and names the pins as Settings do", async (t) => {
  const app = await openWindow(t);
  for (const address of ["vault", ""]) {
    assert.equal(await refusal(app, address, "Show QR code"), WHAT_TO_TYPE, `phone, "${address}"`);
  }

  await app.click("New vault");
  await app.fill({
    Email: "maya@example.com",
    "Master password": PASSWORD,
    "Repeat master password": PASSWORD,
  });
  for (const address of ["vault", " "]) {
    assert.equal(await refusal(app, address, "Create account"), WHAT_TO_TYPE, `new, "${address}"`);
  }
  assert.equal((await app.invoke("state")).has_account, false);

  await app.click("Certificate pins (advanced)");
  assert.deepEqual(await app.run(pinNames), ["Certificate pins (advanced)", "Certificate pins"]);
  await app.fill({ "Certificate pins": "sha256/AAAA" });
});

test("Settings tell what to type for a server address, and give the pins one name", async (t) => {
  const app = await openVault(t);
  await app.click("Settings");
  for (const address of [
    "vault",
    "vault.example.com",
    "vault.example.com:8443",
    "localhost:8080",
    "",
  ]) {
    assert.equal(await refusal(app, address, "Connect"), WHAT_TO_TYPE, `"${address}"`);
  }
  assert.deepEqual(await app.run(pinNames), ["Certificate pins", "Certificate pins"]);
  await app.fill({ "Certificate pins": "sha256/AAAA" });
  assert.equal((await app.invoke("sync_status")).server_url, null);
});

/** Opens the delete confirmation of the one item from the keyboard, and returns what it says. */
async function deleteConfirmation(app, press) {
  await app.click("All items");
  await app.click("Mail");
  await app.waitFor(() => document.querySelector(".qx-item-actions"));
  // From the list, an item of a title alone has two stops: "Add tags", then "Delete".
  await press("Tab", "Tab", "Return");
  const said = await app.text("#modal p");
  await press("Escape");
  await app.waitFor(() => document.getElementById("modal").hidden);
  return said;
}

// Runs in the page: the outline of the first pill's icon in the element that `selector` names.
const pillIcon = (selector) =>
  document.querySelector(`${selector} .qx-pill path`)?.getAttribute("d");

const ON_THIS_COMPUTER = "It's removed from the vault on this computer.";

test("a deletion is said to reach other devices only when this device syncs", async (t) => {
  const server = await startServer(t);
  const app = await openVault(t, { windowManager: true, items: [{ title: "Mail" }] });
  const press = await keyboardOf(app.env);
  assert.equal(await deleteConfirmation(app, press), ON_THIS_COMPUTER, "without a server");
  await app.waitForPill("Not syncing");
  const notSyncing = await app.run(pillIcon, "header");

  // A server that this device has no session with is not synced with, as Settings tell.
  await app.invoke("configure_server", { serverUrl: server.url, pins: "" });
  assert.equal(await deleteConfirmation(app, press), ON_THIS_COMPUTER, "without a session");

  await app.invoke("register_server", { setupCode: SETUP_CODE, email: "maya@example.com" });
  await app.reload();
  assert.equal(
    await deleteConfirmation(app, press),
    "It's removed from every device that syncs with your server.",
  );

  await app.click("Settings");
  await app.waitForText("This device");
  const badge = await app.run(pillIcon, "[aria-label=Devices]");
  assert.ok(badge, "the badge has an icon");
  assert.notEqual(badge, notSyncing, "the badge has an icon of its own");
});

// Runs in the page: each placeholder of the form that is wider than the room its field gives it.
function cutPlaceholders() {
  const measure = document.createElement("canvas").getContext("2d");
  return [...document.querySelectorAll(".qx-editor input[placeholder]")].flatMap((input) => {
    const style = getComputedStyle(input);
    measure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const width = measure.measureText(input.placeholder).width;
    return width > room ? [`${input.placeholder}: ${width.toFixed(0)} px in ${room} px`] : [];
  });
}

test("the new-login form shows its placeholders whole, from the smallest window up", async (t) => {
  const app = await openVault(t, { items: [{ title: "Mail" }] });
  await app.click("New item");
  await app.waitForText("New login");
  await app.run(() => document.fonts.ready);
  for (const [width, height] of [
    [760, 480],
    [770, 526],
    [900, 600],
    [1040, 680],
  ]) {
    await app.resize(width, height);
    await app.waitFor((wanted) => innerWidth === wanted, width);
    assert.deepEqual(await app.run(cutPlaceholders), [], `${width}x${height}`);
  }
  await app.click("Cancel");
  await app.waitForList("Mail");
});
