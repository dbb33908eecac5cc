// What the program with its real window still holds once the vault is locked, in any of its
// processes: the web view runs the page in processes of its own.

import assert from "node:assert/strict";
import { test } from "node:test";
import { eventually } from "../support/eventually.js";
import { mainWindow, xTool } from "../support/display.js";
import { assertForgotten, findInTree, isSanitized, randomText } from "../support/memory.js";
import { openVaultFile } from "../support/vault_file.js";
import { openWindow } from "../support/window.js";

test("locking leaves no secret in any process of the window", async (t) => {
  const app = await openWindow(t);
  const { window } = await mainWindow(app.env);
  const pid = Number(await xTool(app.env, "xdotool", "getwindowpid", window));
  if (isSanitized(pid)) return t.skip("a sanitizer replaces the wiping heap");

  const [masterPassword, password] = [randomText(), randomText()];
  const secretKeyText = await app.createVault(masterPassword);
  const { keys } = await openVaultFile(app.env.TINDRELL_DATA_DIR, masterPassword, secretKeyText);
  const secrets = {
    ...keys,
    masterPassword,
    secretKeyText,
    secretKeyDigits: secretKeyText.replaceAll("-", ""),
    password,
  };

  /** `seen` are what the search must find before the lock, to show that it sees them. */
  async function lock(seen) {
    const found = findInTree(pid, secrets);
    for (const name of seen) assert.ok(name in found, `the search sees ${name}`);
    await app.click("Lock");
    await app.waitForText("Unlock your vault");
    await assertForgotten(pid, secrets, { tree: true });
  }

  await lock(["vaultKey", "secretKeyText"]);

  await app.unlock(masterPassword);
  await app.click("New item");
  await app.fill({ Title: "Mail", Password: password });
  await app.click("Save");
  await app.waitForList("Mail");
  await lock(["vaultKey", "masterPassword", "password"]);

  await app.unlock(masterPassword);
  await app.click("Mail");
  await app.click("Reveal password");
  // Not by reading the password, which would carry it through the driver's side of the program.
  await app.waitFor(() => document.querySelector("[aria-label='Hide password']"));
  await lock(["vaultKey", "masterPassword", "password"]);

  // A copied password stays on the clipboard for its time, locked or not; the rest goes.
  await app.unlock(masterPassword);
  await app.click("Mail");
  await app.click("Copy password");
  await eventually("the copy", async () => (await app.clipboard()) === password);
  delete secrets.password;
  await lock(["vaultKey", "masterPassword"]);
});
