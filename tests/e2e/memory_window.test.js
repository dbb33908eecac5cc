// What the program with its real window still holds once the vault is locked. Texts that the page
// showed or took in are beyond this test: the web view frees them without wiping.

import assert from "node:assert/strict";
import { test } from "node:test";
import { mainWindow, xTool } from "../support/display.js";
import { assertForgotten, findInMemory, isSanitized, randomText } from "../support/memory.js";
import { openVaultFile } from "../support/vault_file.js";
import { openWindow } from "../support/window.js";

test("locking leaves no key in the window's process", async (t) => {
  const app = await openWindow(t);
  const { window } = await mainWindow(app.env);
  const pid = Number(await xTool(app.env, "xdotool", "getwindowpid", window));
  if (isSanitized(pid)) return t.skip("a sanitizer replaces the wiping heap");

  const masterPassword = randomText();
  const secretKeyText = await app.createVault(masterPassword);
  const { keys } = await openVaultFile(app.env.TINDRELL_DATA_DIR, masterPassword, secretKeyText);

  async function lock() {
    assert.ok("vaultKey" in findInMemory(pid, keys), "the search sees an open vault");
    await app.click("Lock");
    await app.waitForText("Unlock your vault");
    await assertForgotten(pid, keys);
  }

  await app.click("New item");
  await app.fill({ Title: "Mail", Password: randomText() });
  await app.click("Save");
  await app.waitForList("Mail");
  await lock();

  await app.unlock(masterPassword);
  await app.click("Mail");
  await app.click("Copy password");
  await lock();
});
