// The real window, used as a person would use it.

import assert from "node:assert/strict";
import { createHmac } from "node:crypto";
import { test } from "node:test";
import { eventually } from "../support/eventually.js";
import { PASSWORD } from "../support/headless.js";
import { startServer } from "../support/onboarding.js";
import { SETUP_CODE } from "../support/sync_server/index.js";
import { Key, openVault, openWindow } from "../support/window.js";

const SECRET = "s3cret <b>&amp; more";
const HTML_TITLE = `<img src=x onerror="document.title='broken'"><b>Bank</b>`;

// The same secret, as bytes and as base32.
const TOTP_KEY = "12345678901234567890";
const TOTP_SECRET = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

function currentCode() {
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(Date.now() / 30_000)));
  const mac = createHmac("sha1", TOTP_KEY).update(counter).digest();
  return String((mac.readUInt32BE(mac[19] & 15) & 0x7fffffff) % 1e6).padStart(6, "0");
}

async function addLogin(app, fields) {
  await app.click("New item");
  await app.fill(fields);
  await app.click("Save");
  await app.waitForNoText("New login");
}

function listShows(app, ...titles) {
  return app.waitFor((expected) => {
    const shown = [...document.querySelectorAll(".qx-item-title")].map((each) => each.textContent);
    return JSON.stringify(shown) === JSON.stringify(expected);
  }, titles);
}

const emit = (app, name, detail) =>
  app.run(
    (type, detail) => dispatchEvent(new CustomEvent(type, { detail })),
    `tindrell:${name}`,
    detail,
  );

const focused = (app) =>
  app.run(
    () => document.activeElement.getAttribute("aria-label") ?? document.activeElement.textContent,
  );

test("a vault from its first day", async (t) => {
  const app = await openWindow(t);

  await t.test("is created only with matching passwords", async () => {
    await app.click("New vault");
    await app.fill({ "Master password": PASSWORD, "Repeat master password": "other" });
    await app.press(Key.Enter);
    await app.waitForText("The passwords don't match.");
    assert.equal((await app.invoke("state")).has_account, false);

    await app.reload();
    assert.match(await app.createVault(), /^T1-\w{6}(-\w{5}){4}-\w$/);
    await app.waitForText("No items yet.");
  });

  await t.test("takes logins, and shows a title made of HTML as text", async () => {
    await addLogin(app, {
      Title: "Mail",
      Username: "maya",
      Password: SECRET,
      "One-time code": TOTP_SECRET,
    });
    await addLogin(app, { Title: HTML_TITLE });
    await listShows(app, HTML_TITLE, "Mail");

    await app.click(HTML_TITLE);
    assert.equal(await app.text(".qx-detail h1"), HTML_TITLE);
    await app.click("Delete");
    assert.equal(await app.text("#modal h2"), `Delete “${HTML_TITLE}”?`);
    assert.deepEqual(await app.texts("img, b"), []);
    await app.click("Cancel");

    const [{ id }] = await app.invoke("list_items");
    const { username, password, totp, urls } = await app.invoke("get_item", { id });
    assert.deepEqual([username, password, totp, urls], [null, null, null, []]);
  });

  await t.test("is searched and tagged", async () => {
    await app.fill({ "Search items": "nowhere" });
    await app.waitForText("Nothing matches.");
    await app.fill({ "Search items": " MAYA" });
    await listShows(app, "Mail");

    await app.click("Mail");
    await app.waitFor(() => document.querySelector(".qx-detail h1").textContent === "Mail");
    await app.click("Add tags");
    await app.fill({ Tags: "#Work, work, home" });
    await app.press(Key.Enter);
    await app.waitForText("Edit tags");
    assert.deepEqual(await app.texts(".qx-chip"), ["#Work", "#home"]);

    await app.click("#Work");
    await listShows(app, "Mail");
  });

  await t.test("reveals and copies", async () => {
    await eventually("the one-time code", async () => {
      return (await app.text(".qx-code")).replace("\u2009", "") === currentCode();
    });

    assert.equal(await app.text(".qx-password"), "••••••••••");
    await app.click("Reveal password");
    assert.equal(await app.text(".qx-secret"), SECRET);

    await app.click("Copy password");
    await eventually("the password", async () => (await app.clipboard()) === SECRET);
  });

  await t.test("keeps nothing in the page once locked", async () => {
    await app.run(() => void (window.revealed = document.querySelector(".qx-password")));
    await app.click("Lock");
    await app.waitForText("Unlock your vault");
    assert.equal((await app.invoke("state")).locked, true);
    const left = await app.run(() => document.body.textContent + window.revealed.textContent);
    assert.doesNotMatch(left, /s3cret|maya|Mail|Work/);
  });

  await t.test("opens after a restart with the master password alone", async () => {
    await app.restart();
    assert.deepEqual(await app.texts("label"), ["Master password"]);
    await app.fill({ "Master password": "not the password" });
    await app.press(Key.Enter);
    await app.waitForText("wrong master password or Secret Key");
    await app.unlock();
    await listShows(app, HTML_TITLE, "Mail");
  });

  await t.test("forgets a deleted login and the tags that only it had", async () => {
    await app.click("#home");
    await app.click("Mail");
    await app.click("Delete");
    await app.click("Delete");
    await listShows(app, HTML_TITLE);
    assert.deepEqual(
      await app.texts("[aria-current]").then((all) => all.map((each) => each.trim())),
      ["All items"],
    );
    assert.equal((await app.invoke("list_items")).length, 1);
  });
});

test("a long list and its dialogs are worked from the keyboard", async (t) => {
  const titles = Array.from({ length: 60 }, (_, n) => `Site ${100 + n}`);
  const app = await openVault(t, { items: titles.map((title) => ({ title })) });
  const shows = (title) =>
    app.waitFor((title) => document.querySelector(".qx-detail h1")?.textContent === title, title);

  await app.press(Key.Down);
  await app.press(Key.Down);
  await shows("Site 101");
  await app.press(Key.End);
  await shows("Site 159");
  const drawn = await app.texts(".qx-item-title");
  assert.ok(drawn.length < titles.length / 2, "only the rows in view are drawn");
  assert.deepEqual(drawn, titles.slice(-drawn.length));

  await app.press(Key.Tab);
  await app.press(Key.Enter);
  await app.waitForText("Delete “Site 159”?");
  for (const expected of ["Cancel", "Delete", "Cancel"]) {
    assert.equal(await focused(app), expected);
    await app.press(Key.Tab);
  }
  await app.press(Key.Escape);
  await app.waitForNoText("Delete “Site 159”?");
  assert.ok(await app.run(() => document.activeElement.matches(".qx-item-head button")));
  assert.equal((await app.invoke("list_items")).length, titles.length);
});

test("the page follows the program's events", async (t) => {
  const app = await openVault(t, { items: [{ title: "Mail" }] });
  const status = await app.invoke("sync_status");

  await t.test("new items and a browser's request leave a half-typed login alone", async () => {
    await app.click("New item");
    await app.fill({ Title: "Half typed" });

    await app.invoke("save_item", { item: { title: "Synced", urls: [] } });
    await emit(app, "sync-status", { ...status, changes: status.changes + 1 });
    await listShows(app, "Mail", "Synced");
    await app.invoke("save_item", { item: { title: "Saved", urls: [] } });
    await emit(app, "save-request", null);
    await listShows(app, "Mail", "Saved", "Synced");

    await app.click("Save");
    await listShows(app, "Half typed", "Mail", "Saved", "Synced");
  });

  await t.test("the integrity alarm interrupts only once", async () => {
    const alarm = () => emit(app, "sync-status", { ...status, integrity_alarm: "rolled back" });
    await alarm();
    await app.click("OK");
    await alarm();
    assert.deepEqual(await app.texts("#modal > *"), []);
  });

  await t.test("a lock closes the dialog", async () => {
    await app.click("Mail");
    await app.click("Add tags");
    await app.invoke("lock");
    await emit(app, "locked", "idle");
    await app.waitForText("Unlock your vault");
    assert.doesNotMatch(await app.run(() => document.body.textContent), /Mail/);
    await app.unlock();
  });
});

test("settings reach the vault and outlast a restart", async (t) => {
  const app = await openVault(t);
  const look = () => app.run(() => ({ ...document.documentElement.dataset }));

  await app.click("Settings");
  await app.click("Ocean");
  await app.click("Dark");
  await app.choose("Lock after idle for", "30 min");
  assert.deepEqual(await app.invoke("app_theme"), { theme: null, appearance: null });

  await app.click("Same theme on all my devices");
  await eventually("the shared theme", async () => (await app.invoke("app_theme")).theme);
  assert.deepEqual(await app.invoke("app_theme"), { theme: "ocean", appearance: "dark" });

  await app.invoke("set_app_theme", { theme: "constructor", appearance: "light" });
  await emit(app, "sync-status", await app.invoke("sync_status"));
  await eventually("the other device's theme", async () => (await look()).theme === "light");
  assert.equal((await look()).accent, "ocean", "an unknown colour is ignored");

  await app.restart();
  assert.deepEqual(await look(), { accent: "ocean", theme: "light" });
  assert.equal((await app.invoke("state")).idle_minutes, 30);
});

test("a local vault is connected to a server from the settings", async (t) => {
  const server = await startServer(t);
  const app = await openVault(t, { items: [{ title: "Mail" }] });
  const pillReads = (text) =>
    app.waitFor((text) => document.querySelector("header .qx-pill").textContent === text, text);

  await pillReads("Not syncing");
  await app.click("Set up");
  await app.fill({ "Your Tindrell server": server.url, Email: "maya@example.com" });
  await app.click("Connect");
  await app.waitForText("This server has no account yet: enter its setup code");

  await app.fill({ "Invite or setup code": SETUP_CODE });
  await app.click("Connect");
  await pillReads("Synced");

  await app.click("Add a device…");
  await app.waitForText("Expires in");
  await app.press(Key.Escape);
  await server.waitForRequest("DELETE /v1/devices/tickets/*");
});
