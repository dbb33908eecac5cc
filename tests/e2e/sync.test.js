import assert from "node:assert/strict";
import { test } from "node:test";
import { startAccount } from "../support/onboarding.js";

const ITEM_WRITE = "PUT /v1/vaults/*/items/*";

test("a save goes out by itself, and the status outlives a restart", async (t) => {
  const { server, first } = await startAccount(t);
  const id = await first.saveLogin({ password: "hunter2" });
  await first.event("sync-status", (status) => !status.syncing && status.changes > 0);
  assert.deepEqual(Object.keys(server.vault.items), [id]);

  const before = await first.call("sync_status");
  assert.equal(before.logged_in, true);
  assert.ok(before.last_sync_at > 0);
  await first.restart();
  assert.deepEqual(await first.call("sync_status"), { ...before, changes: 0 });
  assert.equal(await first.failure("sync_now"), "Unlock Tindrell first.");
});

test("an alarm stays across a restart, and the vault stays usable", async (t) => {
  const { server, first } = await startAccount(t, { fakeClock: true });
  const id = await first.saveLogin({ password: "hunter2" });
  await first.call("sync_now");
  server.vault.manifest = server.vault.old_manifests[0];
  const sentence = await first.failure("sync_now");
  assert.match(sentence, /failed verification .*\(rollback\)\)\. Syncing stopped/);

  await first.restart();
  assert.equal((await first.call("sync_status")).integrity_alarm, sentence);
  await first.unlock();
  assert.match(await first.failure("sync_now"), /an earlier sync detected tampering/);
  await first.call("set_tags", { id, tags: ["still mine"] });
});

test("a revoked device gets a new key and waits for approval", async (t) => {
  const { server, first } = await startAccount(t, { fakeClock: true });
  const { device_fingerprint } = await first.call("sync_status");
  server.revoke(Object.keys(server.state.devices)[0]);
  assert.match(await first.failure("sync_now"), /^This device was removed/);
  assert.notEqual((await first.call("sync_status")).device_fingerprint, device_fingerprint);

  await first.unlock();
  const waiting = await first.call("sync_now");
  assert.deepEqual([waiting.pending_approval, waiting.last_error], [true, null]);
  server.approve(Object.keys(server.state.devices)[1]);
  assert.equal((await first.call("sync_now")).pending_approval, false);
});

// A request gives up by itself after a minute, so only a shorter limit tells the two apart.
test("a stalled request holds up neither saving nor quitting", { timeout: 55_000 }, async (t) => {
  const { server, first } = await startAccount(t);
  const held = server.hold(ITEM_WRITE);
  await first.saveLogin({ title: "Before" });
  await held.reached;
  const queued = first.call("sync_now").catch(() => {});
  await first.saveLogin({ title: "During" });
  await first.restart();
  await queued;

  await first.unlock();
  await first.call("sync_now");
  assert.equal(Object.keys(server.vault.items).length, 2);
});
