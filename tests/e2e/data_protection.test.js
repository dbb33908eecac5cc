// The remembered Secret Key under a real gnome-keyring, and under the key file without one.

import assert from "node:assert/strict";
import { cpSync, existsSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { Device, PASSWORD, startDevice } from "../support/headless.js";
import { startKeyring } from "../support/key_services.js";

const FILE_KEY = { TINDRELL_DEVICE_KEY: "file" };

const keyFile = (device) => join(device.home, ".local/state/tindrell/protection-key");
const storedFile = (device) => join(device.dataDir, "secret-key");
const remembers = async (device) => (await device.call("state")).remembers_secret_key;

async function vaultOn(t, env) {
  const device = await startDevice(t, { env: { ...FILE_KEY, ...env } });
  const secretKey = await device.createVault();
  return { device, secretKey, stored: readFileSync(storedFile(device)) };
}

async function copyToOtherUser(t, device, env) {
  const other = new Device(t, { env: { ...FILE_KEY, ...env } });
  await device.quit();
  cpSync(device.dataDir, other.dataDir, { recursive: true });
  return other.start();
}

describe("data protection", { concurrency: 3 }, () => {
  test("a keyring protects the Secret Key, across restarts and for its owner only", async (t) => {
    const keyring = await startKeyring(t);
    const { device, secretKey, stored } = await vaultOn(t, keyring.env);
    assert.ok(!stored.includes(secretKey));
    assert.ok(!existsSync(keyFile(device)));

    await keyring.stop();
    assert.equal(await remembers(device), false);
    await keyring.start();
    await device.restart();
    await device.unlock();
    await device.call("unlock", { masterPassword: PASSWORD, secretKey });
    assert.notDeepEqual(readFileSync(storedFile(device)), stored);
    assert.equal(await keyring.keyCount(), 1);

    const other = await copyToOtherUser(t, device, (await startKeyring(t)).env);
    assert.equal(
      await other.failure("unlock", { masterPassword: PASSWORD }),
      "Enter your Secret Key.",
    );
  });

  // Each runs `work` during the outage.
  const outages = [
    ["a locked keyring", "the keyring is locked", (keyring, work) => keyring.lock().then(work)],
    [
      "a silent keyring",
      "the keyring does not answer",
      (keyring, work) => keyring.whileStopped(work),
    ],
    [
      "a keyring that has ended",
      "the keyring is not running",
      (keyring, work) => keyring.stop().then(work),
    ],
    ["a silent bus", "the keyring does not answer", ({ bus }, work) => bus.whileSilent(work)],
  ];
  for (const [outage, error, during] of outages) {
    test(`${outage} is an error that changes nothing`, async (t) => {
      const keyring = await startKeyring(t);
      const { device, secretKey, stored } = await vaultOn(t, keyring.env);

      await during(keyring, async () => {
        assert.equal(await remembers(device), false);
        await device.call("unlock", { masterPassword: PASSWORD, secretKey });
        await device.quit();
      });
      assert.ok(
        device.stderr.includes(`could not store the Secret Key: ${error}\n`),
        device.stderr,
      );
      assert.deepEqual(readFileSync(storedFile(device)), stored);
      assert.ok(!existsSync(keyFile(device)));

      await keyring.end(keyring.daemon, "SIGKILL");
      await keyring.start();
      await device.start();
      await device.unlock();
      assert.equal(await keyring.keyCount(), 1);
    });
  }

  test("without a keyring a private file outside the data folder holds the key", async (t) => {
    // With a display and no bus, GLib would launch a bus of its own.
    const { device, secretKey, stored } = await vaultOn(t, { DISPLAY: ":4711" });
    assert.ok(!stored.includes(secretKey));
    assert.equal(statSync(keyFile(device)).mode & 0o777, 0o600);

    Object.assign(device.env, (await startKeyring(t)).env);
    await device.restart();
    await device.unlock();
    assert.equal(await remembers(await copyToOtherUser(t, device)), false);
  });

  test("a change to any byte, or a cut at any length, is refused", async (t) => {
    const { device, stored } = await vaultOn(t);
    for (let at = 0; at < stored.length; at++) {
      const changed = Buffer.from(stored);
      changed[at] ^= 1;
      for (const damaged of [changed, stored.subarray(0, at)]) {
        writeFileSync(storedFile(device), damaged);
        assert.equal(await remembers(device), false, `at ${at}, ${damaged.length} bytes`);
      }
    }
    writeFileSync(storedFile(device), stored);
    assert.equal(await remembers(device), true);
  });

  test("a damaged key file is reported and never replaced", async (t) => {
    const { device, secretKey } = await vaultOn(t);
    writeFileSync(keyFile(device), "short");
    await device.call("unlock", { masterPassword: PASSWORD, secretKey });
    await device.quit();
    assert.match(device.stderr, /could not store the Secret Key: the key file .* is damaged/);
    assert.equal(readFileSync(keyFile(device), "utf8"), "short");
  });
});
