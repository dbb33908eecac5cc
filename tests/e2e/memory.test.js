// What a locked program still holds in memory: nothing that opens the vault or was in it.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { pairedBrowser } from "../support/browser.js";
import { assertForgotten, findInMemory, isSanitized, randomText } from "../support/memory.js";
import { newAccount, startComputer, startServer } from "../support/onboarding.js";
import { openVaultFile } from "../support/vault_file.js";

const origin = "https://shop.test";
const CLIPBOARD_LIFETIME_MS = 90_000;
const TOTP = {
  text: "NBSWY3DPO5XXE3DEGAYTEMZUGU3DOOBZ",
  bytes: Buffer.from("helloworld0123456789"),
};

test("locking leaves no secret in memory", async (t) => {
  const server = await startServer(t);
  const device = await startComputer(t, "Study", { fakeClock: true });
  if (isSanitized(device.pid)) return t.skip("a sanitizer replaces the wiping heap");

  const [masterPassword, password, offered] = [randomText(), randomText(), randomText()];
  const secretKeyText = await device.call("create_account", newAccount(server, { masterPassword }));
  const { keys } = await openVaultFile(device.dataDir, masterPassword, secretKeyText);
  const secrets = {
    ...keys,
    masterPassword,
    secretKeyText,
    secretKeyDigits: secretKeyText.replaceAll("-", ""),
    password,
    offered,
    totpText: TOTP.text,
    totpBytes: TOTP.bytes,
  };
  let id;

  // Each ends with a lock of its own, so that what a later one does cannot cover its traces.
  const uses = {
    create: () => {},
    save: async () => (id = await device.saveLogin({ urls: [origin], password, totp: TOTP.text })),
    show: async () => {
      assert.equal(await device.call("secret_key"), secretKeyText);
      await device.call("list_items");
      await device.call("totp", { id });
      assert.equal((await device.call("get_item", { id })).password, password);
    },
    copy: async () => {
      await device.call("copy_secret", { id });
      assert.equal(await device.readClipboard(), password);
      await device.passTime(CLIPBOARD_LIFETIME_MS);
    },
    fill: async () => {
      const browser = await pairedBrowser(t, device);
      await browser.request({ type: "save", origin, username: "ann", password: offered });
      const [offer] = await device.call("pending_saves");
      await device.call("resolve_save", { id: offer.id, accept: true });
      await browser.request({ type: "totp", origin, itemId: id });
      assert.equal(
        (await browser.request({ type: "fill", origin, itemId: id })).password,
        password,
      );
    },
    sync: async () => {
      await device.call("set_tags", { id, tags: ["changed"] });
      await device.call("sync_now");
      assert.ok(id in server.vault.items);
    },
  };

  for (const [name, use] of Object.entries(uses)) {
    await t.test(`after ${name}`, async () => {
      await use();
      assert.ok("vaultKey" in findInMemory(device.pid, secrets), "the search sees an open vault");
      await device.call("lock");
      await assertForgotten(device.pid, secrets);
    });
    await device.unlock(masterPassword);
  }
});

test("a crash would leave no dump of the memory", async (t) => {
  const { pid } = await startComputer(t, "Study");
  assert.match(readFileSync(`/proc/${pid}/limits`, "utf8"), /^Max core file size +0 +0 /m);
  assert.equal(parseInt(readFileSync(`/proc/${pid}/coredump_filter`, "utf8"), 16), 0);
});
