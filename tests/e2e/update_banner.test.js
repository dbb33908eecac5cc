import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { test } from "node:test";
import { startUpdateServer } from "../support/update_server.js";
import { openVault, openWindow } from "../support/window.js";

test("the banner offers an update, follows its download and tells when that fails", async (t) => {
  const server = await startUpdateServer(t);
  const { manifest, bytes } = server.release("10.0.0", { desktop: randomBytes(100_000) });
  // The download never finishes: a whole update would replace the programs under test.
  let download;
  const sendHalf = (response) => {
    download = response.writeHead(200, { "content-length": bytes.length });
    download.write(bytes.subarray(0, Math.ceil(bytes.length / 2)));
  };
  server.published = { manifest, bytes: sendHalf };

  const app = await openWindow(t, { env: server.env });
  await app.createVault();
  await app.click("Settings");
  await app.click("Check now");
  await app.waitForText("Tindrell 10.0.0 is available.");
  await app.click("Update and restart");
  await app.waitForText("Downloading… 50%");

  // Every sync status draws the banner anew, which must not offer a second download.
  await app.emit("sync-status", await app.invoke("sync_status"));
  assert.deepEqual(await app.texts(".qx-update button:enabled"), []);

  download.destroy();
  await app.waitForText("The update couldn't be installed: ");
  assert.equal((await app.invoke("state")).locked, false);
});

// The vault locks, but the page stays to say why: its process, with what the page held before,
// goes only at the next lock (docs/security.md says so).
test("an installer that cannot start leaves no item on show", async (t) => {
  const server = await startUpdateServer(t);
  const bytes = Buffer.from("not a program");
  const { manifest, entry } = server.release("10.0.0", { desktop: "unused" });
  entry.signature = server.sign(bytes, "version:10.0.0");
  server.published = { manifest, bytes };

  const app = await openVault(t, { env: server.env, items: [{ title: "Mail" }] });
  await app.invoke("check_update");
  await app.click("Update and restart");
  await app.waitForText("Unlock your vault");
  await app.unlock();
  await app.waitForText("The update couldn't be installed: ");
});
