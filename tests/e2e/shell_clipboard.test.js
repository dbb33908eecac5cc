// Copied secrets on the real X clipboard, as another program sees them.

import assert from "node:assert/strict";
import { test } from "node:test";
import { openVaultWindow } from "../support/desktop.js";
import { xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { startGroup } from "../support/processes.js";

const PASSWORD = "pässwörd 🔑 with\ttab";
const CLEAR_AFTER_MS = 90_000;

test("the clipboard", async (t) => {
  const app = await openVaultWindow(t);
  const item = { title: "Mail", username: "ada", password: PASSWORD, urls: [] };
  await app.invoke("save_item", { item });
  const [{ id }] = await app.invoke("list_items");

  const copy = (field) => app.invoke("copy_secret", { id, field });
  const paste = (target) => xTool(app.env, "xclip", "-o", "-selection", "clipboard", "-t", target);
  const holds = (text) => eventually(`"${text}"`, async () => (await app.clipboard()) === text);

  /** Another program takes the clipboard. Returns how often it has been asked for the text. */
  async function copyElsewhere(t, text) {
    const args = ["-selection", "clipboard", "-verbose"];
    const { child, log, stop } = startGroup("xclip", args, { env: app.env });
    t.after(stop);
    child.stdin.end(text);
    await eventually("the other program's copy", async () => {
      return !(await paste("TARGETS")).includes("passwordManagerHint");
    });
    return () => Number([...log().matchAll(/request number (\d+)/g)].at(-1)?.[1] ?? 1) - 1;
  }

  await t.test("offers a password with the hint, and not for keeping", async () => {
    await copy("password");
    assert.equal(await app.clipboard(), PASSWORD);
    assert.equal(await paste("x-kde-passwordManagerHint"), "secret");
    assert.doesNotMatch(await paste("TARGETS"), /SAVE_TARGETS/);
  });

  await t.test("is empty once the time is up", async () => {
    await app.passTime(CLEAR_AFTER_MS - 1000);
    assert.equal(await app.clipboard(), PASSWORD);
    await app.passTime(1000);
    await holds("");
    await assert.rejects(paste("TARGETS"));
  });

  await t.test("gives a second copy its full time", async () => {
    await copy("password");
    await app.passTime(CLEAR_AFTER_MS / 2);
    await copy("username");
    await app.passTime(CLEAR_AFTER_MS / 2);
    assert.equal(await app.clipboard(), "ada");
    await app.passTime(CLEAR_AFTER_MS / 2);
    await holds("");
  });

  await t.test("keeps what another program copied since", async (t) => {
    await copy("password");
    const timesAsked = await copyElsewhere(t, "a shopping list");
    const before = timesAsked();
    await app.passTime(CLEAR_AFTER_MS);
    await eventually("the program to look", () => timesAsked() > before);
    await app.invoke("state");
    assert.equal(await app.clipboard(), "a shopping list");
  });

  await t.test("is emptied when a clipboard manager has taken the password over", async (t) => {
    await copy("password");
    await copyElsewhere(t, PASSWORD);
    await app.passTime(CLEAR_AFTER_MS);
    await holds("");
  });
});
