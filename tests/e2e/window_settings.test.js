// The settings in the real window.

import assert from "node:assert/strict";
import { test } from "node:test";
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
