// Pairing, the stored pairings and the encrypted session.

import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { CALLER, pairedBrowser, startBrowser } from "../support/browser.js";
import { startDevice } from "../support/headless.js";

const EXPIRED = "This pairing request expired.";
const HELLO = { paired: true, type: "hello", version: "1.0.0" };
const BAD_SESSION = { t: "error", code: "bad_session" };

async function unlockedDevice(t) {
  const device = await startDevice(t, { fakeClock: true });
  await device.createVault();
  return device;
}

test("both sides show the same words, and the pairing outlives the program", async (t) => {
  const device = await unlockedDevice(t);
  const browser = startBrowser(t, device);
  const { id, key, words } = await browser.startPairing();
  const request = { id, name: "Browser", caller: CALLER, words };
  assert.equal(JSON.stringify(await device.event("pairing-request")), JSON.stringify(request));
  assert.deepEqual(await device.call("pending_pairing"), request);
  assert.equal(await device.timesBroughtForward(), 1);
  assert.equal(await browser.confirm(), "pair_waiting");
  assert.equal(await browser.confirm({ id, key, proven: "another text" }), "not_paired");
  await assert.rejects(browser.open(), /not_paired/);

  await device.call("resolve_pairing", { id, accept: true });
  assert.equal(await device.call("pending_pairing"), null);
  assert.equal(await browser.confirm(), "pair_done");
  assert.equal(await browser.confirm({ id, key: randomBytes(32) }), "not_paired");
  const [{ created_at, ...listed }] = await device.call("list_pairings");
  assert.deepEqual(listed, request);

  const file = readFileSync(join(device.dataDir, "pairings.json"), "utf8");
  const stored = JSON.parse(file)[0].key;
  assert.equal(file, JSON.stringify([{ ...request, created_at, key: stored }], null, 2));
  assert.ok(!Buffer.from(stored, "base64").includes(key));

  await device.restart();
  await assert.rejects(browser.open(), /unavailable/);
  await browser.open();
  assert.deepEqual(await browser.request({ type: "hello" }), HELLO);
});

test("a request waits alone, for five minutes, and for an unlocked vault", async (t) => {
  const device = await unlockedDevice(t);
  const browser = startBrowser(t, device, { args: ["path", "é".repeat(300)] });
  const replaced = await browser.startPairing();
  const { id } = await browser.startPairing("😀".repeat(100));
  assert.equal(await browser.confirm(replaced), "not_paired");
  assert.equal(await device.failure("resolve_pairing", { id: replaced.id, accept: true }), EXPIRED);
  await browser.send({ t: "pair_init", pub: Buffer.alloc(32).toString("base64") });

  await device.call("lock");
  const refusal = await device.failure("resolve_pairing", { id, accept: true });
  assert.equal(refusal, "Unlock Tindrell to pair a browser.");
  await device.passTime(299_000);
  const { name, caller } = await device.call("pending_pairing");
  assert.deepEqual([name, caller], ["😀".repeat(80), "é".repeat(200)]);
  assert.equal(await browser.confirm(), "pair_waiting");

  await device.unlock();
  await device.passTime(1000);
  assert.equal(await browser.confirm(), "not_paired");
  assert.equal(await device.failure("resolve_pairing", { id, accept: true }), EXPIRED);

  await device.call("resolve_pairing", { id: (await browser.startPairing()).id, accept: false });
  assert.equal(await browser.confirm(), "not_paired");
  await browser.startPairing();
  await device.passTime(300_000);
  assert.equal(await device.call("pending_pairing"), null);
  assert.deepEqual(await device.call("list_pairings"), []);
});

test("unpairing cuts off the open session, and no other browser's", async (t) => {
  const device = await unlockedDevice(t);
  const fill = { type: "fill", origin: "https://shop.test" };
  fill.itemId = await device.saveLogin({ urls: [fill.origin], password: "hunter2" });
  const unpaired = await pairedBrowser(t, device);
  const kept = await pairedBrowser(t, device);
  assert.equal((await unpaired.request(fill)).password, "hunter2");

  await device.call("revoke_pairing", { id: unpaired.pairing.id });
  await assert.rejects(unpaired.request(fill), /bad_session/);
  await assert.rejects(unpaired.open(), /not_paired/);
  assert.equal((await kept.request(fill)).password, "hunter2");

  await device.restart();
  const ids = (await device.call("list_pairings")).map(({ id }) => id);
  assert.deepEqual(ids, [kept.pairing.id]);
});

test("a replayed, skipped, forged or reflected message ends the session", async (t) => {
  const browser = await pairedBrowser(t, await unlockedDevice(t));
  const next = () => browser.seal('{"body":{"type":"hello"}}');
  const attacks = {
    async replayed() {
      const message = await next();
      await browser.send(message);
      return message;
    },
    async "from the last session"() {
      const message = await next();
      await browser.open();
      return message;
    },
    skipped: () => next().then(next),
    forged: async () => ({ ...(await next()), c: randomBytes(41).toString("base64") }),
    tagless: async () => ({ ...(await next()), c: "" }),
    reflected: async () => ({ ...(await browser.send(await next())), n: 1 }),
    async "under another key"() {
      await browser.open({ ...browser.pairing, key: randomBytes(32) });
      return next();
    },
  };
  for (const [name, attack] of Object.entries(attacks)) {
    await browser.open();
    assert.deepEqual(await browser.send(await attack()), BAD_SESSION, name);
    assert.deepEqual(await browser.send({ t: "msg" }), BAD_SESSION, name);
  }
});

test("a session survives malformed messages, and hands back any request id", async (t) => {
  const browser = await pairedBrowser(t, await unlockedDevice(t));
  for (const members of [{ n: -1, c: "" }, { n: 0.5, c: "" }, { n: 0, c: "*" }, { n: 0 }]) {
    assert.equal((await browser.send({ t: "msg", ...members })).code, "bad_request");
  }
  await assert.rejects(browser.open({ id: "unknown" }), /not_paired/);

  const refused = '"body":{"code":"bad_request","type":"error"}';
  const hello = `"body":${JSON.stringify(HELLO)}`;
  for (const [plaintext, reply] of [
    ['{"rid":7,"body":{"type":"hello"}}', `{${hello},"rid":7}`],
    ['{"body":{"type":"hello"}}', `{${hello},"rid":null}`],
    ['{"rid":{"b":[1.5],"a":null},"body":[]}', `{${refused},"rid":{"a":null,"b":[1.5]}}`],
    ['{"rid":7,"body":{"type":5}}', `{${refused},"rid":7}`],
    ['{"rid":7,"body":{"type":"hello"}} x', `{${refused},"rid":null}`],
    [`{"body":${"[".repeat(10_000)}`, `{${refused},"rid":null}`],
    ["", `{${refused},"rid":null}`],
  ]) {
    assert.equal(await browser.unseal(await browser.send(await browser.seal(plaintext))), reply);
  }
});

test("a damaged pairings file stops the start and is left alone", async (t) => {
  const device = await startDevice(t);
  await device.quit();
  const file = join(device.dataDir, "pairings.json");
  writeFileSync(file, '[{"id":"a"}]');
  await assert.rejects(device.start(), /pairings\.json.*missing field/);
  assert.equal(readFileSync(file, "utf8"), '[{"id":"a"}]');
});
