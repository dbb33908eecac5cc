import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { test } from "node:test";
import { eventually } from "../support/eventually.js";
import {
  codeIn,
  finishSetup,
  startAccount,
  startComputer,
  titlesOn,
} from "../support/onboarding.js";

const WITHDRAWAL = "DELETE /v1/devices/tickets/*";
const REMOVED = /^This device was removed from your account\./;

const ticketsOn = (server) => Object.keys(server.state.tickets);

test("a device added with a ticket needs no approval, and the ticket works once", async (t) => {
  const { server, first, accountId } = await startAccount(t);
  await first.saveLogin({ title: "Bank" });
  await first.call("sync_now");
  const { qr_svg, expires_at } = await first.call("add_device");
  assert.equal(expires_at, Object.values(server.state.tickets)[0].expires_at);
  const text = codeIn(qr_svg);

  const second = await startComputer(t, "Laptop");
  assert.deepEqual(await second.call("setup_from_text", { text: `\n ${text} ` }), {
    server_url: server.url,
    server_host: "127.0.0.1",
    account_id: accountId,
    preapproved: true,
  });
  assert.equal(
    await second.failure("finish_setup", { masterPassword: "not the password" }),
    "Wrong master password or Secret Key.",
  );
  assert.equal(await finishSetup(second), "ok");
  assert.deepEqual(await titlesOn(second), ["Bank"]);
  await assert.rejects(finishSetup(second), { message: "Scan or paste a setup code first." });

  await second.restart();
  await second.unlock();
  assert.equal(codeIn(await second.call("kit_qr")), text.replace(/&t=.*/, ""));

  const third = await startComputer(t, "Stranger");
  await third.call("setup_from_text", { text });
  assert.equal(await finishSetup(third), "pending_approval");
  await third.call("clear_setup");
  await assert.rejects(finishSetup(third), { message: "Scan or paste a setup code first." });

  await first.call("cancel_add_device");
  assert.equal(server.requestsTo(WITHDRAWAL)[0].status, 404);
  assert.equal(first.stderr, "");
});

test("a computer set up from the kit waits, is approved, and is removed", async (t) => {
  const { server, first } = await startAccount(t);
  await first.saveLogin({ title: "Bank" });
  await first.call("sync_now");
  const pins = [1, 2].map((byte) => Buffer.alloc(32, byte).toString("base64"));
  await first.call("configure_server", {
    serverUrl: server.url,
    pins: `sha256/${pins.join(", ")}`,
  });
  const second = await startComputer(t, "Laptop");
  const kit = await second.call("setup_from_text", { text: codeIn(await first.call("kit_qr")) });
  assert.equal(kit.preapproved, false);

  assert.equal(await finishSetup(second), "pending_approval");
  assert.equal(await finishSetup(second), "pending_approval");
  const waiting = await second.call("sync_status");
  assert.deepEqual(
    [waiting.pending_approval, waiting.server_url, waiting.pins],
    [true, server.url, pins],
  );
  const { has_account, remembers_secret_key } = await second.call("state");
  assert.deepEqual([has_account, remembers_secret_key], [false, false]);

  const [own, laptop] = await first.call("list_devices");
  assert.deepEqual([own.name, own.current, own.approved], ["Study", true, true]);
  const deviceId = laptop.device_id;
  assert.deepEqual(laptop, {
    device_id: deviceId,
    name: "Laptop",
    platform: "Linux",
    approved: false,
    revoked: false,
    current: false,
    created_at: server.state.devices[deviceId].created_at,
    key_fingerprint: waiting.device_fingerprint,
  });
  assert.equal((await first.call("sync_status")).pending_devices, 1);

  assert.equal(await first.failure("approve_device", { deviceId: "../x" }), "id must be a UUID");
  assert.equal(await first.failure("revoke_device", { deviceId: randomUUID() }), "not found");
  await first.call("approve_device", { deviceId: deviceId.toUpperCase() });
  assert.equal((await first.call("sync_status")).pending_devices, 0);
  assert.equal(await finishSetup(second), "ok");
  assert.deepEqual(await titlesOn(second), ["Bank"]);
  assert.equal((await second.call("sync_status")).pending_approval, false);

  await first.call("revoke_device", { deviceId });
  assert.equal((await first.call("list_devices"))[1].revoked, true);
  assert.match(await second.failure("add_device"), REMOVED);
  await second.restart();
  const { device_fingerprint } = await second.call("sync_status");
  assert.notEqual(device_fingerprint, waiting.device_fingerprint);
});

test("a computer that has a vault makes no code without a server and joins no other", async (t) => {
  const { first } = await startAccount(t);
  const other = await startComputer(t, "Laptop");
  await other.createVault();
  await other.call("setup_from_text", { text: codeIn(await first.call("kit_qr")) });
  await assert.rejects(finishSetup(other), { message: "this device holds a different account" });
  for (const command of ["kit_qr", "add_device", "list_devices"]) {
    assert.equal(await other.failure(command), "No sync server is set up yet.", command);
  }

  await first.call("lock");
  assert.equal(await first.failure("kit_qr"), "vault is locked");
  assert.equal(await first.failure("add_device"), "vault is locked");
});

test("the ticket is withdrawn when it is replaced, on cancel, on lock and on quit", async (t) => {
  const { server, first } = await startAccount(t, { fakeClock: true });
  await first.call("cancel_add_device");
  assert.deepEqual(server.requestsTo(WITHDRAWAL), []);

  await first.call("add_device");
  const [replaced] = ticketsOn(server);
  await first.call("add_device");
  assert.equal(ticketsOn(server).length, 1);
  assert.notEqual(ticketsOn(server)[0], replaced);
  await first.call("cancel_add_device");
  assert.deepEqual(ticketsOn(server), []);

  await first.call("add_device");
  await first.call("lock");
  assert.deepEqual(ticketsOn(server), []);

  // A lock that the page did not ask for is announced while the server still stalls.
  const lockScreen = () => first.setSession({ locked: true }).then(() => first.passTime(5000));
  for (const lock of [() => first.clickTray("Lock"), lockScreen]) {
    await first.unlock();
    await first.call("add_device");
    const held = server.hold(WITHDRAWAL);
    await lock();
    await first.event("locked");
    await held.reached;
    held.release();
    await eventually("the withdrawal", () => ticketsOn(server).length === 0);
  }

  await first.unlock();
  await first.call("add_device");
  assert.equal(await first.quit(), 0);
  assert.deepEqual(ticketsOn(server), []);
  assert.equal(first.stderr, "");
});

test("a withdrawal that fails is logged once, and one that stalls lets the program quit", async (t) => {
  const { server, first } = await startAccount(t);
  await first.call("add_device");
  server.fail(WITHDRAWAL);
  await first.call("cancel_add_device");
  await first.call("cancel_add_device");
  assert.equal(server.requestsTo(WITHDRAWAL).length, 1);

  // Without its own deadline this request would time out after a minute, and say so.
  await first.call("add_device");
  const stalled = server.hold(WITHDRAWAL);
  assert.equal(await first.quit(), 0);
  await stalled.reached;
  assert.equal(
    first.stderr,
    "tindrell: could not revoke the enrollment ticket: server error 500: injected: injected fault\n",
  );
});
