// Nobody is left with a new vault whose Secret Key they had no chance to write down.

import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { PASSWORD } from "../support/headless.js";
import { startServer } from "../support/onboarding.js";
import { openWindow } from "../support/window.js";

const PASSWORDS = { "Master password": PASSWORD, "Repeat master password": PASSWORD };

async function unlock(app, fields) {
  await app.fill({ "Master password": PASSWORD, ...fields });
  await app.click("Unlock");
}

test("a vault that the server refused shows its Secret Key, and that opens it", async (t) => {
  const server = await startServer(t);
  const app = await openWindow(t);
  await app.click("New vault");
  await app.fill({
    Email: "ada@example.com",
    "Your Tindrell server": server.url,
    "Invite or setup code": "wrong",
    ...PASSWORDS,
  });
  await app.click("Create account");
  await app.waitForText("but the server refused it");
  await app.click("Continue to the vault");
  const secretKey = await app.text(".qx-secret");
  await app.click("Continue");
  await app.waitForText("All items");

  rmSync(join(app.env.TINDRELL_DATA_DIR, "secret-key"));
  await app.restart();
  await unlock(app);
  await app.waitForText("Enter your Secret Key.");
  await unlock(app, { "Secret Key": secretKey });
  await app.waitForText("All items");
});

test("the Secret Key comes back after a lock and a restart until it has been read", async (t) => {
  const app = await openWindow(t);
  await app.click("New vault");
  await app.click("Sync with a server");
  await app.fill(PASSWORDS);
  await app.click("Create vault");
  const secretKey = await app.text(".qx-secret");

  await app.lock();
  await assert.rejects(app.invoke("secret_key"), { message: "vault is locked" });

  await app.restart();
  await unlock(app);
  assert.equal(await app.text(".qx-secret"), secretKey);
  await app.click("Continue");
  await app.click("Lock");
  await app.unlock();
});
