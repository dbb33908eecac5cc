// A second computer in the real window. TINDRELL_SCREENSHOTS names a folder to keep its pictures in.

import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { eventually } from "../support/eventually.js";
import { PASSWORD } from "../support/headless.js";
import { codeIn, finishSetup, startAccount, startComputer } from "../support/onboarding.js";
import { drawnPage, pdfOf, scan } from "../support/pictures.js";
import { Key, openWindow } from "../support/window.js";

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

const expectItems = (app) => app.waitForList("Bank", "Mail");

const focused = (app) => app.run(() => document.activeElement.textContent);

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
  assert.equal(await focused(app), "Cancel");
  await app.press(Key.Enter);
  await app.waitForNoText("Approve “Kitchen”?");
  assert.equal(await finishSetup(third), "pending_approval");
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
  await app.click("No phone? Approve from another computer");
  const box = await app.waitFor(() => {
    const area = document.querySelector("textarea[aria-label='Join code']");
    area?.scrollIntoView({ block: "end" });
    const { value, clientHeight, scrollHeight } = area ?? {};
    return clientHeight > 0 && { text: value, lines: clientHeight, whole: scrollHeight };
  });
  assert.equal(box.text, joinCode);
  assert.ok(box.whole <= box.lines, `the box shows all of the code: ${box.whole} > ${box.lines}`);
  await photograph(app, "join-code");
  const { code } = await first.call("approve_join", { joinCode });
  await app.waitForText(code);
  await first.call("send_join");
  await app.waitForText("This computer is pre-approved.");
  await signIn(app);
  await expectItems(app);
});

test("a join outlasts polls that fail, and finishes once the other device approves", async (t) => {
  const { server, first, app } = await openSecond(t);
  await app.fill({ "Your Tindrell server": server.url });
  await app.click("Show QR code");
  await app.waitForText("Waiting for your phone…");
  const blip = "down for a moment";
  const failing = server.fail("GET /v1/join/*", { status: 503, message: blip, times: 3 });
  await app.waitForText(blip);
  await eventually("three failed polls", () => failing.hits === 3);

  const joinCode = scan(await photograph(app, "join-after-a-blip"));
  const { code } = await first.call("approve_join", { joinCode });
  await app.waitForText(code);
  await app.waitForNoText(blip);
  await first.call("send_join");
  await app.waitForText("This computer is pre-approved.");
  await signIn(app);
  await expectItems(app);
});

test("a computer that joins by a pasted code takes part in the account", async (t) => {
  const { server, first, app } = await openSecond(t);

  await t.test("is told of a bad code and of a wrong password", async () => {
    await app.click("Paste setup code");
    await app.fill({ "Setup code": "not a code" });
    await app.click("Continue");
    await app.waitForText("setup code: invalid format");
    await app.fill({ "Setup code": codeIn((await first.call("add_device")).qr_svg) });
    await app.click("Continue");
    await app.waitForText("This computer is pre-approved.");
    await app.fill({ "Master password": "not the password" });
    await app.click("Sign in");
    assert.match(await app.text(".qx-error"), /master password/i);
    await signIn(app);
    await expectItems(app);
  });

  await t.test("keeps the open item up to date", async () => {
    const [{ id }] = await first.call("list_items");
    const changeElsewhere = async (command, args) => {
      await first.call(command, { id, ...args });
      await first.call("sync_now");
      await app.click("Sync now");
    };
    await app.click("Bank");
    await app.waitForText("Add tags");
    await changeElsewhere("set_tags", { tags: ["money"] });
    await app.waitForTexts(".qx-chip", ["#money"]);
    await changeElsewhere("delete_item");
    await app.waitForText("Choose an item to see it here.");
    await app.waitForList("Mail");
  });

  await t.test("approves a third computer by its code, not by Enter, and removes it", async () => {
    const third = await startComputer(t, "Kitchen");
    const compareCodes = async () => {
      const { qr_text } = await third.call("join_start", { serverUrl: server.url });
      await app.click("Approve a computer…");
      await app.fill({ "Join code": qr_text });
      await app.click("Continue");
      assert.equal(await app.text("#modal .qx-code"), (await third.call("join_poll")).code);
    };
    await app.click("Settings");
    await compareCodes();
    assert.equal(await focused(app), "The codes don't match");
    await app.press(Key.Enter);
    await app.waitForNoText("Approve this computer?");
    await assert.rejects(app.invoke("send_join"), { message: "no join to approve" });
    assert.equal((await third.call("join_poll")).setup, null);

    await compareCodes();
    await app.click("Approve");
    await app.waitForText("Kitchen will finish setting up");
    assert.equal((await third.call("join_poll")).setup.preapproved, true);
    assert.equal(await finishSetup(third), "ok");
    // The list shows the new computer as soon as the dialog goes.
    await app.click("Close");
    await app.waitForText("Kitchen");
    await app.click("Remove");
    await app.waitForText("Remove “Kitchen”?");
    await app.click("Remove device");
    await app.waitForNoText("Kitchen");
    assert.match(await third.failure("sync_now"), /^This device was removed/);
  });

  await t.test("tells of a server that is down", async () => {
    const outage = server.fail("GET /v1/vaults", { status: 503, times: Infinity });
    await app.click("Sync now");
    await app.waitForPill("Offline");
    outage.remove();
    await app.click("Sync now");
    await app.waitForPill("Synced");
  });

  await t.test("is interrupted once by a rollback, and keeps the banner", async () => {
    server.vault.manifest = server.vault.old_manifests[0];
    await assert.rejects(app.invoke("sync_now"));
    await app.click("OK");
    await app.waitForPill("Sync stopped");
    await app.emit("sync-status", await app.invoke("sync_status"));
    assert.deepEqual(await app.texts("#modal > *"), []);
    assert.match(await app.text(".qx-alarm"), /^Tindrell stopped syncing this vault/);
    await app.waitForList("Mail");
  });
});
