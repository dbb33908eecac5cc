// Unlocking with a PIN, against a software TPM.

import assert from "node:assert/strict";
import { cpSync, existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { eventually } from "../support/eventually.js";
import { Device, startDevice } from "../support/headless.js";
import { startTpm } from "../support/key_services.js";

const PIN = "2718";
const FOURTEEN_DAYS_MS = 1_209_600_000;
const NOT_AVAILABLE =
  "Windows Hello isn't set up on this computer. Set it up in Windows Settings → Accounts.";
const WRONG_PIN = "Windows Hello couldn't confirm it's you. Try again.";
const LOCKED_OUT = "Windows Hello is locked after too many tries. Use your master password.";
const PASSWORD_DUE = "Tindrell needs your master password this time.";
const RESET =
  "Windows Hello was reset on this computer, so Tindrell turned it off. " +
  "Unlock with your master password, then turn it on again in Settings.";

const recordFile = (device) => join(device.dataDir, "windows-hello.json");
const credentials = (device) =>
  readdirSync(join(device.home, ".local/state/tindrell/tpm-credentials"));
const hello = async (device) => (await device.call("state")).hello;
const isLocked = async (device) => (await device.call("state")).locked;

/** The command's answer or error text, with `pin` typed into its one prompt. */
async function withPin(device, pin, command, args) {
  await device.answerPin(pin);
  return device.call(command, args).catch((error) => error.message);
}
const turnOn = (device, pin) => withPin(device, pin, "set_hello", { enabled: true });
const unlockWith = (device, pin) => withPin(device, pin, "hello_unlock");

/** A locked vault with Hello on. */
async function setUp(t, pin = PIN) {
  const tpm = await startTpm(t);
  const device = await startDevice(t, { env: tpm.env, pinPrompt: true, fakeClock: true });
  await device.createVault();
  assert.equal(await turnOn(device, pin), true);
  await device.call("lock");
  return { tpm, device };
}

async function assertTurnedOff(device) {
  const { enabled, offered } = await hello(device);
  assert.deepEqual([enabled, offered, existsSync(recordFile(device))], [false, false, false]);
  assert.deepEqual(credentials(device), []);
  assert.equal(await isLocked(device), true);
  await device.unlock();
}

describe("Hello", { concurrency: 3 }, () => {
  test("unlocks with the PIN, also after a restart, until it is turned off", async (t) => {
    const longPin = "a pass phrase that is longer than any password of a TPM ✓ ".repeat(3);
    const { tpm, device } = await setUp(t, longPin);
    assert.equal(await unlockWith(device, `${longPin}.`), WRONG_PIN);
    assert.equal(await unlockWith(device, longPin), true);
    assert.equal(await isLocked(device), false);
    assert.deepEqual(device.payloads("pin-prompt"), ["choose", "unlock", "unlock"]);

    await device.quit();
    assert.equal(await tpm.slotsInUse(), 0);
    await tpm.stop();
    await tpm.start();
    await device.start();
    await eventually("the TPM", async () => (await hello(device)).available);
    assert.deepEqual(await hello(device), { available: true, enabled: true, offered: true });
    assert.equal(await unlockWith(device, longPin), true);

    await device.call("lock");
    assert.equal(await device.call("set_hello", { enabled: false }), true);
    assert.equal(await device.failure("hello_unlock"), NOT_AVAILABLE);
    await assertTurnedOff(device);
  });

  test("changes nothing when the prompt is dismissed", async (t) => {
    const { device } = await setUp(t);
    assert.equal(await unlockWith(device, null), false);
    assert.equal(await isLocked(device), true);
    await device.unlock();
    assert.equal(await turnOn(device, null), false);
    await device.call("lock");
    assert.equal(await unlockWith(device, PIN), true);
  });

  test("lets the program quit while a prompt is up", async (t) => {
    const { device } = await setUp(t);
    device.call("hello_unlock").catch(() => {});
    await device.event("pin-prompt", (purpose) => purpose === "unlock");
    assert.equal(await device.quit(), 0);
  });

  test("locks out after wrong PINs, which stops neither the password nor sync", async (t) => {
    const { tpm, device } = await setUp(t);
    for (const pin of ["0000", "1111", "2222"]) {
      assert.equal(await unlockWith(device, pin), WRONG_PIN);
    }
    assert.equal(await unlockWith(device, PIN), LOCKED_OUT);
    assert.equal(await isLocked(device), true);

    await device.restart();
    await device.signWithDeviceKey("");
    await device.unlock();
    assert.equal(await turnOn(device, "another"), LOCKED_OUT);
    await device.call("lock");
    await tpm.endLockout();
    assert.equal(await unlockWith(device, PIN), true);
  });

  test("stands in for the master password for fourteen days", async (t) => {
    const { device } = await setUp(t);
    await device.shiftWallClock(FOURTEEN_DAYS_MS - 1000);
    assert.equal(await unlockWith(device, PIN), true);
    await device.call("lock");

    for (const shift of [1000, -1000]) {
      await device.shiftWallClock(shift);
      assert.equal(await device.failure("hello_unlock"), PASSWORD_DUE);
      const { enabled, offered } = await hello(device);
      assert.deepEqual([enabled, offered], [true, false]);
      await device.unlock();
      await device.call("lock");
      assert.equal(await unlockWith(device, PIN), true);
    }
  });

  test("turns itself off when the TPM was cleared", async (t) => {
    const { tpm, device } = await setUp(t);
    const unlocking = device.failure("hello_unlock");
    await device.event("pin-prompt", (purpose) => purpose === "unlock");
    await tpm.clear();
    await device.answerPin(PIN);
    assert.equal(await unlocking, RESET);
    await assertTurnedOff(device);
  });

  test("does not unlock a copy of the whole home folder on another TPM", async (t) => {
    const { device } = await setUp(t);
    await device.quit();
    const thief = new Device(t, { env: (await startTpm(t)).env, pinPrompt: true });
    cpSync(device.home, thief.home, { recursive: true });
    await thief.start();
    assert.equal(await unlockWith(thief, PIN), RESET);
    await assertTurnedOff(thief);
  });

  test("is not available without the TPM, and waits for it to come back", async (t) => {
    const { tpm, device } = await setUp(t);
    const record = readFileSync(recordFile(device));
    await device.quit();
    await tpm.stop();
    await device.start();
    assert.equal(await device.failure("hello_unlock"), NOT_AVAILABLE);
    assert.deepEqual(await hello(device), { available: false, enabled: true, offered: true });
    assert.deepEqual(readFileSync(recordFile(device)), record);
    await device.unlock();
    assert.equal(await device.failure("set_hello", { enabled: true }), NOT_AVAILABLE);

    await tpm.start();
    await device.call("lock");
    assert.equal(await unlockWith(device, PIN), true);
  });
});
