// The browser's three prompts in the real window. TINDRELL_SCREENSHOTS names a folder for pictures.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";

import { CALLER, startBrowser } from "../support/browser.js";
import { PASSWORD } from "../support/headless.js";
import { RelyingParty } from "../support/relying_party.js";
import { Key, openWindow } from "../support/window.js";

const origin = "https://shop.test";
const PASSWORD_FIELD = "Confirm with your master password";

test("the browser's prompts", async (t) => {
  const app = await openWindow(t);
  await app.createVault();
  const browser = startBrowser(t, app);
  const folder = process.env.TINDRELL_SCREENSHOTS;
  const screenshot = (name) => folder && app.screenshot(join(folder, `${name}.png`));

  await t.test("pairing shows the browser's words, and a stray Enter grants nothing", async () => {
    await app.click("Settings");
    await app.waitForText("No browsers paired.");
    const { words } = await browser.startPairing("<b>Chromium</b>");
    await app.waitForText(`<b>Chromium</b> (${CALLER}) wants to use Tindrell.`);
    assert.deepEqual(await app.texts(".qx-words li"), words);
    await screenshot("pairing");
    assert.equal(await app.run(() => document.activeElement.ariaLabel), "Pair a browser?");
    await app.press(Key.Enter);
    assert.deepEqual(await app.texts("#overlay button:disabled"), []);
    assert.notEqual(await app.invoke("pending_pairing"), null);
    await app.click("The words match: pair");
    await app.waitForNoText("Pair a browser?");
    assert.equal(await browser.confirm(), "pair_done");
    await browser.open();
    await app.waitForText(words.join(" "));
  });

  await t.test("a save waits while the vault is locked, and can be declined", async () => {
    await browser.request({ type: "save", origin, username: "eve", password: "unwanted" });
    await app.click("Lock");
    await app.waitForText("Your browser asked to save a login");
    assert.doesNotMatch(await app.text(), /eve|shop/);
    await app.unlock();
    await app.click("Not now");
    await app.waitForNoText("Save this login?");
    assert.deepEqual(await app.invoke("list_items"), []);
  });

  await t.test("a request that is gone can still be dismissed", async () => {
    await browser.request({ type: "save", origin, username: "eve", password: "unwanted" });
    await app.waitForText("Save this login?");
    const [{ id }] = await app.invoke("pending_saves");
    await app.invoke("resolve_save", { id, accept: false });
    await app.click("Not now");
    await app.waitForNoText("Save this login?");
  });

  await t.test("a save that fails shows why, and can be accepted again", async () => {
    const vault = join(app.env.TINDRELL_DATA_DIR, "vault.sqlite");
    const sql = (statement) =>
      execFileSync("sqlite3", ["-cmd", ".timeout 60000", vault, statement]);
    await browser.request({ type: "save", origin, username: "ann", password: "hunter2" });
    await app.waitForText("Save this login?");
    await screenshot("save");

    sql("CREATE TRIGGER full BEFORE INSERT ON item BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    await app.click("Save");
    await app.waitForText("disk full");
    await screenshot("save-failed");
    sql("DROP TRIGGER full");
    await app.click("Save");
    await app.waitForNoText("Save this login?");

    const { items } = await browser.request({ type: "query", origin });
    const filled = await browser.request({ type: "fill", origin, itemId: items[0].id });
    assert.equal(filled.password, "hunter2");
  });

  await t.test("passkeys are made and picked with the master password", async () => {
    const site = new RelyingParty(origin);
    const confirm = async (button, password) => {
      await app.fill({ [PASSWORD_FIELD]: password });
      await app.click(button);
    };
    const result = async ({ requestId }) => {
      await app.waitForNoText(PASSWORD_FIELD);
      return browser.request({ type: "passkey_result", origin, requestId });
    };

    const ids = {};
    for (const name of ["ann", "bob"]) {
      const { request, verify } = site.registration(name);
      const prompted = await browser.request(request);
      await app.waitForText("Save a passkey?");
      await app.press(Key.Enter);
      await app.waitForText("Enter your master password to confirm it's you.");
      await confirm("Save passkey", "not the password");
      await app.waitForText("Wrong master password.");
      await screenshot("passkey-create");
      await confirm("Save passkey", PASSWORD);
      ids[name] = await verify(await result(prompted));
    }

    const { request, verify } = site.signIn();
    const prompted = await browser.request(request);
    await app.waitForText("Sign in with a passkey?");
    await app.click("bob");
    await screenshot("passkey-get");
    await confirm("Sign in", PASSWORD);
    assert.equal(await verify(await result(prompted)), ids.bob);

    const { requestId } = await browser.request(site.signIn().request);
    await app.waitForText("Sign in with a passkey?");
    await browser.request({ type: "passkey_cancel", origin, requestId });
    await app.waitForNoText("Sign in with a passkey?");
  });

  await t.test("a browser is unpaired in the settings", async () => {
    await app.click("Settings");
    await app.click("Unpair");
    await app.waitForText("No browsers paired.");
  });
});
