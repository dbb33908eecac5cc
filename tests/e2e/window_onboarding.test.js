// A second computer in the real window. TINDRELL_SCREENSHOTS names a folder to keep its pictures in.

import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { eventually } from "../support/eventually.js";
import { PASSWORD } from "../support/headless.js";
import { finishSetup, startAccount, startComputer } from "../support/onboarding.js";
import { drawnPage, pdfOf, scan } from "../support/pictures.js";
import { openWindow } from "../support/window.js";

/** An account with two items, and a window on a computer that is not in it yet. */
async function openSecond(t) {
  const account = await startAccount(t);
  for (const title of ["Bank", "Mail"]) await account.first.saveLogin({ title });
  await account.first.call("sync_now");
  const app = await openWindow(t, { env: { TINDRELL_DEVICE_NAME: "Laptop" } });
  return { ...account, app };
}

async function photograph(app, name) {
  await app.waitFor(() => [...document.images].every((image) => image.complete));
  const file = join(process.env.TINDRELL_SCREENSHOTS ?? app.env.HOME, `${name}.png`);
  await app.screenshot(file);
  return readFileSync(file);
}

async function signIn(app) {
  await app.fill({ "Master password": PASSWORD });
  await app.click("Sign in");
}

async function expectItems(app) {
  await app.waitForText("Mail");
  assert.deepEqual(await app.texts(".qx-item-title"), ["Bank", "Mail"]);
}

test("a computer is set up from a kit file, and then adds another", async (t) => {
  const { server, first, app } = await openSecond(t);
  const kit = join(first.home, "Emergency Kit.pdf");
  writeFileSync(kit, pdfOf([drawnPage(await first.call("kit_qr"))]));

  await app.click("Emergency Kit");
  await app.upload(kit);
  await app.waitForText("Another device will need to approve this computer.");
  await signIn(app);
  await app.waitForText("Almost done: approve this computer");
  const [, laptop] = await first.call("list_devices");
  assert.ok((await app.text()).replace(/\s/g, "").toLowerCase().includes(laptop.key_fingerprint));
  await first.call("approve_device", { deviceId: laptop.device_id });
  await app.click("Check again");
  await expectItems(app);

  await app.click("Settings");
  await app.click("Add a device…");
  await app.waitForText("works once");
  const text = scan(await photograph(app, "add-device"));
  await app.click("Cancel");
  await eventually("the withdrawal", () => Object.keys(server.state.tickets).length === 0);

  const third = await startComputer(t, "Kitchen");
  assert.equal((await third.call("setup_from_text", { text })).preapproved, true);
  assert.equal(await finishSetup(third), "pending_approval");
  await app.click("All items");
  await app.click("Settings");
  await app.waitForText("Waiting for approval");
  await app.run(() => document.querySelector("section[aria-label=Devices]").scrollIntoView());
  await photograph(app, "devices");
  await app.click("Approve…");
  await app.click("The fingerprints match: approve");
  await app.waitForNoText("Waiting for approval");
  assert.equal(await finishSetup(third), "ok");
});

test("a computer joins by the code on its screen", async (t) => {
  const { server, first, app } = await openSecond(t);
  await app.fill({ "Your Tindrell server": server.url });
  await app.click("Show QR code");
  await app.waitForText("Waiting for your phone…");

  const joinCode = scan(await photograph(app, "join"));
  const { code } = await first.call("approve_join", { joinCode });
  await app.waitForText(code);
  await first.call("send_join");
  await app.waitForText("This computer is pre-approved.");
  await signIn(app);
  await expectItems(app);
});
