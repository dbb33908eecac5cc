import { Chacha20Poly1305 } from "@hpke/chacha20poly1305";
import { CipherSuite, DhkemX25519HkdfSha256, HkdfSha256 } from "@hpke/core";
import assert from "node:assert/strict";
import { createHash, randomBytes, webcrypto } from "node:crypto";
import { test } from "node:test";
import {
  codeIn,
  finishSetup,
  startAccount,
  startComputer,
  startServer,
  titlesOn,
} from "../support/onboarding.js";

globalThis.crypto ??= webcrypto;

const NOTHING_YET = { code: null, setup: null };
const NO_JOIN = "no join in progress";
const NO_APPROVAL = "no join to approve";
const SETUP_CODE = `tindrell://setup/v1?s=https://example.com&a=${"ab".repeat(16)}&k=T1${"0".repeat(26)}Q`;

const base64url = (bytes) => Buffer.from(bytes).toString("base64url");
const arrayBuffer = (bytes) => Uint8Array.from(Buffer.from(bytes)).buffer;
const startJoin = async (device, server) =>
  (await device.call("join_start", { serverUrl: server.url })).qr_text;

/** An approving device built on another HPKE implementation. It writes straight to the server. */
async function foreignApprover(server, joinCode) {
  const query = new URL(joinCode).searchParams;
  const [context, key, secret] = [..."rkc"].map((name) =>
    Buffer.from(query.get(name), "base64url"),
  );
  const rendezvous = server.state.joins[query.get("r")];
  const kem = new DhkemX25519HkdfSha256();
  const suite = new CipherSuite({ kem, kdf: new HkdfSha256(), aead: new Chacha20Poly1305() });
  const senderKey = await kem.generateKeyPair();
  const senderPub = Buffer.from(await kem.serializePublicKey(senderKey.publicKey));
  Object.assign(rendezvous, { state: "hello", sender_pub: base64url(senderPub) });

  const hashed = Buffer.concat([Buffer.from("tindrell/v1/join/sas\0"), context, key, senderPub]);
  const number = createHash("sha256").update(hashed).digest().readUInt32BE() % 1e6;
  const code = String(number).padStart(6, "0").replace(/.../, "$& ");

  async function seal(plaintext, psk = secret) {
    const { ct, enc } = await suite.seal(
      {
        recipientPublicKey: await kem.deserializePublicKey(arrayBuffer(key)),
        senderKey,
        psk: { id: arrayBuffer(context), key: arrayBuffer(psk) },
        info: arrayBuffer("tindrell/v1/join"),
      },
      arrayBuffer(plaintext),
      arrayBuffer(Buffer.concat([Buffer.from("tindrell/v1/join\0"), context])),
    );
    const header = { v: 1, alg: "hpke-x25519-chacha", kid: "00000000-0000-0000-0000-000000000000" };
    rendezvous.bundle = { ...header, ct: base64url(ct), enc: base64url(enc) };
    rendezvous.state = "sealed";
  }
  return { code, rendezvous, seal };
}

test("a computer joins by code, and both sides show the same six digits", async (t) => {
  const { server, first, secretKey, accountId } = await startAccount(t);
  await first.saveLogin({ title: "Bank" });
  await first.call("sync_now");

  const second = await startComputer(t, "Laptop");
  const join = await second.call("join_start", { serverUrl: ` ${server.url}/// ` });
  assert.equal(codeIn(join.qr_svg), join.qr_text);
  assert.equal(join.expires_at, Object.values(server.state.joins)[0].expires_at);
  assert.deepEqual(await second.call("join_poll"), NOTHING_YET);

  const { code, ...asking } = await first.call("approve_join", { joinCode: `${join.qr_text}\n` });
  const { device_fingerprint, server_url } = await second.call("sync_status");
  assert.equal(server_url, server.url);
  assert.deepEqual(asking, {
    device_name: "Laptop",
    platform: "Linux",
    key_fingerprint: device_fingerprint,
  });
  assert.match(code, /^\d{3} \d{3}$/);
  assert.deepEqual(await second.call("join_poll"), { code, setup: null });

  assert.equal(
    await first.failure("approve_join", { joinCode: join.qr_text }),
    "That join code expired or was already used.",
  );
  await first.call("send_join");
  assert.equal(await first.failure("send_join"), NO_APPROVAL);
  const [ticket] = Object.values(server.state.tickets);
  const boundTo = Buffer.from(ticket.device_key_sha256, "base64url").toString("hex");
  assert.equal(boundTo.slice(0, 32), device_fingerprint);

  assert.deepEqual(await second.call("join_poll"), {
    code,
    setup: { server_url, server_host: "127.0.0.1", account_id: accountId, preapproved: true },
  });
  assert.equal(await second.failure("join_poll"), NO_JOIN);
  assert.equal(await finishSetup(second), "ok");
  assert.deepEqual(await titlesOn(second), ["Bank"]);

  const seen = JSON.stringify(server.requests.map(({ path, body }) => [path, body]));
  const joinSecret = new URL(join.qr_text).searchParams.get("c");
  for (const secret of [joinSecret, secretKey, secretKey.replaceAll("-", "")]) {
    assert.ok(!seen.includes(secret), "the server saw a secret");
  }
  assert.equal(
    await second.failure("join_start", { serverUrl: "https://example.com" }),
    "this device already has an account",
  );
});

test("a join waits out a failing server, and ends when it expires or is given up", async (t) => {
  const server = await startServer(t);
  const device = await startComputer(t, "Laptop");
  assert.equal(await device.failure("join_poll"), NO_JOIN);

  const { code } = await foreignApprover(server, await startJoin(device, server));
  assert.deepEqual(await device.call("join_poll"), { code, setup: null });
  server.fail("GET /v1/join/*", { status: 429 });
  assert.deepEqual(await device.call("join_poll"), NOTHING_YET);
  server.fail("GET /v1/join/*");
  assert.match(await device.failure("join_poll"), /^server error 500/);
  server.rewrite("POST /v1/join", (created) => ({ ...created, rendezvous_id: "../devices" }));
  assert.equal(
    await device.failure("join_start", { serverUrl: server.url }),
    "setup code: invalid rendezvous id",
  );
  assert.deepEqual(await device.call("join_poll"), { code, setup: null });

  server.advanceClock(301);
  assert.equal(await device.failure("join_poll"), "The code expired. Start again.");
  assert.equal(await device.failure("join_poll"), NO_JOIN);

  for (const command of ["join_cancel", "lock"]) {
    await startJoin(device, server);
    await device.call(command);
    assert.equal(await device.failure("join_poll"), NO_JOIN, command);
  }
});

test("a late answer about a replaced join does not touch the new one", async (t) => {
  const server = await startServer(t);
  const device = await startComputer(t, "Laptop");

  for (const befall of [() => {}, () => server.advanceClock(301), (old) => old.seal(SETUP_CODE)]) {
    await befall(await foreignApprover(server, await startJoin(device, server)));
    const held = server.hold("GET /v1/join/*", { served: true });
    const latePoll = device.failure("join_poll");
    await held.reached;
    const joinCode = await startJoin(device, server);
    held.release();
    assert.equal(await latePoll, "join was cancelled");

    assert.deepEqual(await device.call("join_poll"), NOTHING_YET);
    const { code } = await foreignApprover(server, joinCode);
    assert.deepEqual(await device.call("join_poll"), { code, setup: null });
  }
});

test("only the bundle of the device whose digits were shown is believed", async (t) => {
  const server = await startServer(t);
  const device = await startComputer(t, "Laptop");

  for (const [misbehave, error] of [
    [
      async (_, joinCode) => (await foreignApprover(server, joinCode)).seal(SETUP_CODE),
      "the approving device changed; start again",
    ],
    [
      ({ seal }) => seal(SETUP_CODE, randomBytes(32)),
      "the setup bundle could not be opened; start again",
    ],
    [
      ({ rendezvous }) => (rendezvous.state = "sealed"),
      "internal error: sealed rendezvous without bundle or sender key",
    ],
    [({ seal }) => seal([0xff]), "malformed setup bundle"],
    [({ seal }) => seal("https://example.com/?"), "not a Tindrell setup code"],
  ]) {
    const joinCode = await startJoin(device, server);
    const approver = await foreignApprover(server, joinCode);
    await device.call("join_poll");
    await misbehave(approver, joinCode);
    assert.equal(await device.failure("join_poll"), error);
    assert.equal(await device.failure("join_poll"), NO_JOIN);
  }
  await assert.rejects(finishSetup(device), { message: "Scan or paste a setup code first." });

  await (await foreignApprover(server, await startJoin(device, server))).seal(SETUP_CODE);
  assert.equal((await device.call("join_poll")).setup.server_host, "example.com");
});

test("an approval is good for one try, on this server, while the vault is open", async (t) => {
  const { server, first } = await startAccount(t);
  const second = await startComputer(t, "Laptop");
  const approve = async () =>
    first.call("approve_join", { joinCode: await startJoin(second, server) });
  assert.equal(await first.failure("send_join"), NO_APPROVAL);

  await approve();
  server.fail("PUT /v1/join/*/bundle");
  assert.match(await first.failure("send_join"), /^server error 500/);
  assert.equal(await first.failure("send_join"), NO_APPROVAL);

  for (const command of ["join_cancel", "lock"]) {
    await approve();
    await first.call(command);
    assert.equal(await first.failure("send_join"), NO_APPROVAL, command);
  }

  const hellos = server.requestsTo("POST /v1/join/*/hello").length;
  const elsewhere = (await startJoin(second, server)).replace("127.0.0.1", "127.0.0.2");
  assert.equal(
    await first.failure("approve_join", { joinCode: elsewhere }),
    "this computer is connecting to a different server",
  );
  await assert.rejects(approve(), { message: "vault is locked" });
  assert.equal(server.requestsTo("POST /v1/join/*/hello").length, hellos);
});
