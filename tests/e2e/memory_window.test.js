// What the program with its real window still holds once the vault is locked, in any of its
// processes: the web view runs the page in processes of its own.

import assert from "node:assert/strict";
import { test } from "node:test";
import { testClock } from "../support/desktop.js";
import { eventually } from "../support/eventually.js";
import { mainWindow, xTool } from "../support/display.js";
import {
  assertForgotten,
  findInMemory,
  findInTree,
  isSanitized,
  randomText,
} from "../support/memory.js";
import { openVaultFile } from "../support/vault_file.js";
import { openWindow } from "../support/window.js";

test("locking leaves no secret in any process of the window", async (t) => {
  const clock = await testClock();
  const app = await openWindow(t, { env: clock.env });
  t.after(clock.remove);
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

  /**
   * Before the lock the search must find the vault key in the program and `texts` in the page's
   * processes, to show that it sees both; after it, nothing of `forgotten` anywhere.
   */
  async function lock(texts, forgotten = secrets) {
    assert.ok("vaultKey" in findInMemory(pid, keys), "the search sees the vault key");
    const found = findInTree(pid, secrets, { descendants: true });
    for (const name of texts) assert.ok(name in found, `the search sees ${name} in the page`);
    await app.click("Lock");
    await app.waitForText("Unlock your vault");
    await assertForgotten(pid, forgotten, { tree: true });
  }

  await lock(["secretKeyText"]);

  await app.unlock(masterPassword);
  await app.click("New item");
  await app.fill({ Title: "Mail", Password: password });
  await app.click("Save");
  await app.waitForList("Mail");
  await lock(["masterPassword", "password"]);

  await app.unlock(masterPassword);
  await app.click("Mail");
  await app.click("Reveal password");
  // Not by reading the password, which would carry it through the driver's side of the program.
  await app.waitFor(() => document.querySelector("[aria-label='Hide password']"));
  await lock(["masterPassword", "password"]);

  // A copied password stays in the program's own process while it is on the clipboard, lock or
  // not: in no other process, and in none once the clipboard is cleared.
  await app.unlock(masterPassword);
  await app.click("Mail");
  await app.click("Copy password");
  await eventually("the copy", async () => (await app.clipboard()) === password);
  const { password: copied, ...rest } = secrets;
  await lock(["masterPassword", "password"], rest);
  await assertForgotten(pid, { copied }, { descendants: true });
  await clock.passTime(app, 90_000);
  await eventually("the clipboard to clear", async () => (await app.clipboard()) === "");
  await assertForgotten(pid, { copied }, { tree: true });
});
