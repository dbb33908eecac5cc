// The device key in a software TPM, under a real gnome-keyring or the key file that stands in for
// one, and in a file.

import assert from "node:assert/strict";
import { createPublicKey, verify } from "node:crypto";
import { readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { startDevice } from "../support/headless.js";
import { startKeyring, startTpm } from "../support/key_services.js";

const FILE_WARNING =
  "No system keyring was found, so this device's sync key is stored in a file only your user can read.";

const read = (device, name) => readFileSync(join(device.dataDir, name), "utf8");

/** Every file that holds a device key, of whatever kind. */
function keyFiles(device) {
  const inFolder = (folder, pattern) =>
    statSync(folder, { throwIfNoEntry: false })
      ? readdirSync(folder).flatMap((name) => (pattern.test(name) ? [join(folder, name)] : []))
      : [];
  return [
    ...inFolder(device.dataDir, /^device-key(\.dpapi)?$/),
    ...inFolder(join(device.home, ".local/state/tindrell/tpm-keys"), /./),
  ];
}

const storedKeys = (device) => keyFiles(device).map((file) => readFileSync(file, "hex"));

const chooseFile = () => ({ env: { TINDRELL_DEVICE_KEY: "file" } });

/** The device's identity, once Node has verified a signature with it. */
async function provenIdentity(device, message = "a message") {
  const [device_id, public_key, signature] = await device.signWithDeviceKey(message);
  const point = Buffer.from(public_key, "hex");
  assert.deepEqual([point.length, point[0]], [65, 4]);
  const [x, y] = [1, 33].map((at) => point.toString("base64url", at, at + 32));
  const key = createPublicKey({ format: "jwk", key: { kty: "EC", crv: "P-256", x, y } });
  const signer = { key, dsaEncoding: "ieee-p1363" };
  assert.ok(verify("sha256", Buffer.from(message), signer, Buffer.from(signature, "hex")), message);
  return { device_id, public_key };
}

/** Restarts, and expects the key to be left alone and the vault to work without it. */
async function assertOnlySyncIsOff(device, reason) {
  const before = [read(device, "device-id"), storedKeys(device)];
  await device.restart();
  const status = await device.call("sync_status");
  assert.equal(
    status.key_warning,
    `Sync is unavailable: this device's key could not be loaded (${reason}).`,
  );
  assert.deepEqual([status.key_storage, status.device_fingerprint], [null, null]);
  assert.deepEqual([read(device, "device-id"), storedKeys(device)], before);
  await device.createVault();
}

describe("the device key", { concurrency: 3 }, () => {
  const stores = [
    ["tpm", "TPM (hardware)", null, startTpm],
    ["dpapi", "file sealed with this computer's protection key (software key)", null, startKeyring],
    [
      "dpapi",
      "file sealed with this computer's protection key (software key)",
      null,
      () => ({}),
      " without a keyring",
    ],
    ["file", "file in the app folder (software key)", FILE_WARNING, chooseFile],
  ];
  for (const [word, name, warning, startService, where = ""] of stores) {
    test(`of kind ${word}${where} signs, survives a restart and is replaced by a reset`, async (t) => {
      const device = await startDevice(t, { env: (await startService(t)).env });
      const status = await device.call("sync_status");
      assert.deepEqual([status.key_storage, status.key_warning], [name, warning]);
      assert.equal(read(device, "device-key-store"), word);
      assert.equal(statSync(keyFiles(device)[0]).mode & 0o777, 0o600);

      const first = await provenIdentity(device, "");
      assert.equal(read(device, "device-id"), first.device_id);
      await device.restart();
      assert.deepEqual(await provenIdentity(device), first);

      const [oldKey] = storedKeys(device);
      await device.resetDeviceKey();
      const second = await provenIdentity(device);
      assert.notEqual(second.device_id, first.device_id);
      assert.notEqual(second.public_key, first.public_key);
      assert.equal(storedKeys(device).length, 1);
      assert.notEqual(storedKeys(device)[0], oldKey);
      await device.restart();
      assert.deepEqual(await provenIdentity(device), second);
    });

    test(`of kind ${word}${where}, when damaged, turns only sync off`, async (t) => {
      const device = await startDevice(t, { env: (await startService(t)).env });
      const [file] = keyFiles(device);
      writeFileSync(file, Buffer.concat([readFileSync(file), Buffer.of(1)]));
      const reasons = {
        tpm: "opening the TPM key failed: 0x0000009f",
        dpapi: "the protected data is damaged",
        file: "corrupt device key",
      };
      await assertOnlySyncIsOff(device, reasons[word]);
    });
  }

  test("is put in a file by exactly the setting 'file'", async (t) => {
    for (const [setting, word] of Object.entries({ file: "file", File: "tpm", " file": "tpm" })) {
      const env = { ...(await startTpm(t)).env, TINDRELL_DEVICE_KEY: setting };
      assert.equal(read(await startDevice(t, { env }), "device-key-store"), word);
    }
  });

  // What opens the key lies outside the data folder, and the folder alone opens nothing. A key
  // file that is gone or damaged is reported, and the device key is left as it is.
  const protectionKeyFaults = [
    [
      "gone",
      (file) => rmSync(file),
      () => "the data was protected with a key that this user does not have",
    ],
    [
      "damaged",
      (file) => writeFileSync(file, "damaged"),
      (file) => `the key file ${file} is damaged`,
    ],
  ];
  for (const [fault, spoil, reason] of protectionKeyFaults) {
    test(`keeps no key in the clear without a keyring or a TPM, and waits out a ${fault} key file`, async (t) => {
      const device = await startDevice(t);
      const identity = await provenIdentity(device);
      assert.equal(read(device, "device-key-store"), "dpapi");
      assert.deepEqual(
        readdirSync(device.dataDir).filter((name) => name.startsWith("device-key")),
        ["device-key-store", "device-key.dpapi"],
      );

      const protectionKey = join(device.home, ".local/state/tindrell/protection-key");
      const held = readFileSync(protectionKey);
      spoil(protectionKey);
      await assertOnlySyncIsOff(device, reason(protectionKey));
      writeFileSync(protectionKey, held, { mode: 0o600 });
      await device.restart();
      assert.deepEqual(await provenIdentity(device), identity);
    });
  }

  test("kept in a file goes on opening there without the setting", async (t) => {
    const device = await startDevice(t, chooseFile());
    const identity = await provenIdentity(device);
    delete device.env.TINDRELL_DEVICE_KEY;
    await device.restart();
    assert.deepEqual(await provenIdentity(device), identity);
    assert.equal(read(device, "device-key-store"), "file");
  });

  test("makes a thousand signatures without leaving anything in the TPM", async (t) => {
    const tpm = await startTpm(t);
    const device = await startDevice(t, { env: tpm.env });
    for (let i = 0; i < 1000; i++) await provenIdentity(device, `message ${i}`);
    assert.equal(await tpm.slotsInUse(), 0);
  });

  test("outlasts a TPM that is out of reach for a while", async (t) => {
    const tpm = await startTpm(t);
    const device = await startDevice(t, { env: tpm.env });
    const identity = await provenIdentity(device);

    await tpm.stop();
    await assert.rejects(device.signWithDeviceKey(""), {
      message: "internal error: device key: signing with the TPM key failed: 0x000a000a",
    });
    await assert.rejects(device.resetDeviceKey(), {
      message: "internal error: device key reset: opening the TPM failed: 0x000a000a",
    });
    await tpm.start();
    assert.deepEqual(await provenIdentity(device), identity);

    await tpm.stop();
    await assertOnlySyncIsOff(device, "opening the TPM failed: 0x000a000a");
    await tpm.start();
    await device.restart();
    assert.deepEqual(await provenIdentity(device), identity);
  });

  test("outlasts a locked keyring", async (t) => {
    const keyring = await startKeyring(t);
    const device = await startDevice(t, { env: keyring.env });
    const identity = await provenIdentity(device);

    await keyring.lock();
    await assertOnlySyncIsOff(device, "the keyring is locked");
    await keyring.stop();
    await keyring.start();
    await device.restart();
    assert.deepEqual(await provenIdentity(device), identity);
  });

  test("is not made at all while a keyring without our key is locked", async (t) => {
    const keyring = await startKeyring(t);
    await keyring.lock();
    const device = await startDevice(t, { env: keyring.env });
    assert.match((await device.call("sync_status")).key_warning, /\(the keyring is locked\)/);
    assert.deepEqual(keyFiles(device), []);
  });

  test("is made anew after the TPM was cleared", async (t) => {
    const tpm = await startTpm(t);
    const device = await startDevice(t, { env: tpm.env });
    const first = await provenIdentity(device);
    await device.quit();
    await tpm.clear();
    await device.start();
    assert.notEqual((await provenIdentity(device)).device_id, first.device_id);
    await device.quit();
    assert.equal(
      device.stderr,
      "tindrell: the device key is missing from the key store TPM (hardware); creating a new device key\n",
    );
  });
});
