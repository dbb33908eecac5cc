// The settings in the real window.

import assert from "node:assert/strict";
import { test } from "node:test";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { openVaultWindow } from "../support/desktop.js";
import { eventually } from "../support/eventually.js";
import { startServer } from "../support/onboarding.js";
import { SETUP_CODE } from "../support/sync_server/index.js";
import { Key, openVault } from "../support/window.js";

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
  await app.emit("sync-status", await app.invoke("sync_status"));
  await eventually("the other device's theme", async () => (await look()).theme === "light");
  assert.equal((await look()).accent, "ocean", "an unknown colour is ignored");

  await app.click("All items");
  await app.click("Settings");
  assert.equal(await app.waitFor(() => document.querySelector("select")?.value), "30");

  await app.restart();
  assert.deepEqual(await look(), { accent: "ocean", theme: "light" });
  assert.equal((await app.invoke("state")).idle_minutes, 30);
});

test("a local vault is connected to a server from the settings", async (t) => {
  const server = await startServer(t);
  const app = await openVault(t, { items: [{ title: "Mail" }] });

  await app.waitForPill("Not syncing");
  await app.click("Set up");
  await app.fill({ "Your Tindrell server": server.url, Email: "maya@example.com" });
  await app.click("Connect");
  await app.waitForText("This server has no account yet: enter its setup code");

  await app.fill({ "Invite or setup code": SETUP_CODE });
  await app.click("Connect");
  await app.waitForPill("Synced");

  await app.click("Add a device…");
  await app.waitForText("Expires in");
  await app.press(Key.Escape);
  await server.waitForRequest("DELETE /v1/devices/tickets/*");
});

test("the Sync section follows the status while it is open", async (t) => {
  const server = await startServer(t);
  const app = await openVaultWindow(t);
  await app.invoke("configure_server", { serverUrl: server.url, pins: "" });
  await app.invoke("register_server", { setupCode: SETUP_CODE, email: "maya@example.com" });
  await app.reload();
  await app.click("Settings");
  const lastSync = () =>
    app.waitFor(() => {
      const rows = document.querySelectorAll("[aria-label=Sync] .qx-row-text");
      const row = [...rows].find((each) => each.firstChild.textContent === "Last sync");
      return row?.lastChild.textContent;
    });
  assert.equal(await lastSync(), "just now");

  // The page tells the time by its own clock, which the program's does not move.
  await app.passTime(180_000);
  await app.run((ms) => {
    const now = Date.now;
    Date.now = () => now() + ms;
  }, 180_000);
  await app.waitForTexts(".qx-sync-line .grow", ["Synced 3 min ago"]);
  await eventually("the section's time to move on", async () => (await lastSync()) === "3 min ago");

  server.drop("**", { served: false, silent: true, times: Infinity });
  await app.click("Sync now");
  await app.waitForPill("Offline");
  const banner = await app.text("[aria-label=Sync] .qx-banner");
  assert.match(banner, /^Couldn't sync\n/);
  assert.equal(await lastSync(), "3 min ago");
  if (process.env.TINDRELL_SCREENSHOTS) {
    mkdirSync(process.env.TINDRELL_SCREENSHOTS, { recursive: true });
    await app.run(() => document.querySelector("[aria-label=Sync]").scrollIntoView());
    await app.screenshot(join(process.env.TINDRELL_SCREENSHOTS, "settings-sync-failed.png"));
  }
});
