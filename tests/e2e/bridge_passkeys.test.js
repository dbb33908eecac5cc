import assert from "node:assert/strict";
import { createHash, createPublicKey, verify as verifySignature } from "node:crypto";
import { test } from "node:test";

import { pairedBrowser } from "../support/browser.js";
import { PASSWORD, startDevice } from "../support/headless.js";
import { approvePasskey, RelyingParty } from "../support/relying_party.js";

const EXPIRED = "This passkey request expired.";
const error = (code) => ({ type: "error", code });
const bytes = (size) => Buffer.alloc(size, 0xfb).toString("base64url");
const decode = (text) => Buffer.from(text, "base64url");

async function setUp(t) {
  const device = await startDevice(t, { fakeClock: true });
  await device.createVault();
  const browser = await pairedBrowser(t, device);
  const site = new RelyingParty("https://login.shop.test", "shop.test");
  return {
    device,
    browser,
    site,
    complete: async ({ request, verify }, choice) =>
      verify(await approvePasskey(device, browser, request, choice)),
    prompt: async ({ request }) => (await browser.request(request)).requestId,
    result: (requestId, origin = site.origin) =>
      browser.request({ type: "passkey_result", origin, requestId }),
  };
}

test("a relying party accepts the registration and the sign-in, also after a restart", async (t) => {
  const { device, browser, site, complete } = await setUp(t);
  const registration = site.registration("ann");
  const created = await approvePasskey(device, browser, registration.request);
  const id = await registration.verify(created);
  assert.equal(await complete(site.signIn()), id);

  const authenticatorData = decode(created.authenticatorData);
  assert.deepEqual(decode(created.attestationObject).subarray(30), authenticatorData);
  assert.equal(authenticatorData.toString("hex", 32, 37), "5d00000000");
  assert.equal(created.publicKeyAlgorithm, -7);
  const [{ title, username, urls }] = await device.call("list_items");
  assert.deepEqual([title, username, urls], ["shop.test", "ann", ["https://shop.test"]]);

  await device.restart();
  await device.unlock();
  await assert.rejects(browser.open(), /unavailable/);
  await browser.open();
  const signIn = site.signIn({ allowCredentials: [bytes(16), id] });
  const asserted = await approvePasskey(device, browser, signIn.request);
  await signIn.verify(asserted);

  const data = decode(asserted.authenticatorData);
  assert.equal(
    data.toString("hex"),
    `${createHash("sha256").update("shop.test").digest("hex")}1d00000000`,
  );
  const key = createPublicKey({ key: decode(created.publicKey), format: "der", type: "spki" });
  const signed = Buffer.concat([data, decode(signIn.request.clientDataHash)]);
  assert.ok(verifySignature("sha256", signed, key, decode(asserted.signature)));
});

test("each account has one passkey, and the user picks among them", async (t) => {
  const { device, browser, site, complete, prompt } = await setUp(t);
  const bob = await complete(site.registration("bob"));
  const replaced = await complete(site.registration("ann"));
  const ann = await complete(site.registration("ann"));
  const other = await complete(new RelyingParty("https://other.test").registration("ann"));
  assert.equal((await device.call("list_items")).length, 3);

  const query = { type: "passkey_query", origin: site.origin, rpId: "Shop.TEST" };
  assert.deepEqual((await browser.request(query)).items, [
    { credentialId: ann, userName: "ann", title: "shop.test" },
    { credentialId: bob, userName: "bob", title: "shop.test" },
  ]);
  assert.equal(await complete(site.signIn()), ann);
  assert.equal(await complete(site.signIn(), bob), bob);
  assert.equal(await complete(site.signIn({ credentialId: bob })), bob);

  for (const [{ request }, code] of [
    [site.signIn({ allowCredentials: [replaced, other] }), "not_found"],
    [site.signIn({ allowCredentials: [ann], credentialId: bob }), "not_found"],
    [site.registration("cy", { excludeCredentials: [bob] }), "excluded"],
  ]) {
    assert.deepEqual(await browser.request(request), error(code));
  }
  const id = await prompt(site.signIn({ allowCredentials: [ann] }));
  const decision = { id, accept: true, credentialId: bob, masterPassword: PASSWORD };
  assert.equal(
    await device.failure("resolve_passkey", decision),
    "Pick one of the passkeys shown.",
  );
});

test("malformed requests and foreign relying parties never reach the user", async (t) => {
  const { device, browser, site } = await setUp(t);
  const cases = {
    origin_mismatch: [
      { rpId: "other.test" },
      { rpId: undefined },
      { origin: "http://shop.test" },
      { type: "passkey_export", rpId: "test" },
    ],
    unknown_type: [{ type: "passkey_export" }],
    bad_request: [
      ...[undefined, bytes(31), bytes(33), decode(bytes(32)).toString("base64")].map((hash) => ({
        clientDataHash: hash,
      })),
      { userHandle: "" },
      { userHandle: bytes(65), algorithms: [] },
      ...["id", [5], ["*"], Array(65).fill("AA")].map((ids) => ({ excludeCredentials: ids })),
      { type: "passkey_get", allowCredentials: {} },
      { type: "passkey_query", allowCredentials: [null] },
    ],
    unsupported: [[-257], ["-7"], [], -7, undefined].map((algorithms) => ({ algorithms })),
    not_found: [{ type: "passkey_get" }],
  };
  for (const [code, changes] of Object.entries(cases)) {
    for (const change of changes) {
      const reply = await browser.request(site.registration("ann", change).request);
      assert.deepEqual(reply, error(code), JSON.stringify(change));
    }
  }
  for (const notMinusSeven of ["-7.0", "18446744073709551609"]) {
    const text = JSON.stringify({ body: site.registration("ann").request });
    const reply = await browser.send(await browser.seal(text.replace("-7]", `${notMinusSeven}]`)));
    assert.match(await browser.unseal(reply), /unsupported/);
  }
  assert.deepEqual(device.payloads("passkey-request"), []);

  const { request } = site.registration("ann", {
    clientDataHash: `${bytes(32)}=`,
    userHandle: bytes(64),
    excludeCredentials: Array(64).fill("AA"),
    rpName: "é".repeat(121),
    userName: "é".repeat(257),
  });
  const { requestId } = await browser.request(request);
  const shown = { id: requestId, kind: "create", origin: site.origin, rp_id: "shop.test" };
  const rest = { rp_name: "é".repeat(120), user_name: "é".repeat(256), choices: [], locked: false };
  assert.deepEqual(await device.event("passkey-request"), { ...shown, ...rest });
});

test("accepting takes the master password, and only the asking origin gets the result", async (t) => {
  const { device, browser, site, prompt, result } = await setUp(t);
  const id = await prompt(site.registration("ann"));
  for (const masterPassword of ["wrong", null]) {
    const refusal = await device.failure("resolve_passkey", { id, accept: true, masterPassword });
    assert.equal(refusal, "Wrong master password.");
  }
  await browser.request({ type: "passkey_cancel", origin: "https://shop.test", requestId: id });
  assert.deepEqual(await result(id), { type: "passkey_pending" });

  await device.call("resolve_passkey", { id, accept: true, masterPassword: PASSWORD });
  assert.equal(await device.failure("resolve_passkey", { id, accept: false }), EXPIRED);
  assert.deepEqual(await result(id, "https://shop.test"), error("cancelled"));
  assert.equal((await result(id)).type, "passkey_registration");
  assert.deepEqual(await result(id), error("cancelled"));

  const declined = await prompt(site.registration("bob"));
  await device.call("resolve_passkey", { id: declined, accept: false });
  assert.deepEqual(await result(declined), error("cancelled"));

  const withdrawn = await prompt(site.registration("cy"));
  await browser.request({ type: "passkey_cancel", origin: site.origin, requestId: withdrawn });
  await device.event("passkey-settled", (settled) => settled === withdrawn);
  assert.deepEqual(await device.call("pending_passkeys"), []);
  assert.equal((await device.call("list_items")).length, 1);
});

test("requests that came while locked are checked once the vault is open", async (t) => {
  const { device, site, complete, prompt, result } = await setUp(t);
  const ann = await complete(site.registration("ann"));
  await device.call("lock");
  const signIn = site.signIn();
  const [again, unknown] = ["https://shop.test", "https://other.test"].map(
    (o) => new RelyingParty(o),
  );
  const id = await prompt(signIn);
  const excluded = await prompt(again.registration("bob", { excludeCredentials: [ann] }));
  const notFound = await prompt(unknown.signIn());
  const waiting = async () =>
    (await device.call("pending_passkeys")).map(({ locked, choices }) => ({ locked, choices }));
  assert.deepEqual(await waiting(), Array(3).fill({ locked: true, choices: [] }));
  const accept = (id) =>
    device.call("resolve_passkey", { id, accept: true, masterPassword: PASSWORD });
  await assert.rejects(accept(id), { message: "vault is locked" });

  await device.unlock();
  await accept(excluded);
  assert.deepEqual(await result(excluded, again.origin), error("excluded"));
  const choices = [{ credential_id: ann, user_name: "ann", title: "shop.test" }];
  assert.deepEqual(await waiting(), [{ locked: false, choices }]);
  assert.deepEqual(device.payloads("passkey-settled"), [excluded, notFound]);
  assert.deepEqual(await result(notFound, unknown.origin), error("not_found"));
  await accept(id);
  await signIn.verify(await result(id));
});

test("requests are limited in number and age, and so are their results", async (t) => {
  const { device, prompt, result } = await setUp(t);
  const ids = {};
  for (const name of "abcdec") {
    ids[name] = await prompt(new RelyingParty(`https://${name}.test`).registration(name));
  }
  const waiting = async () => (await device.call("pending_passkeys")).map((r) => r.user_name);
  const poll = async (name) => (await result(ids[name], `https://${name}.test`)).type;
  const accept = (name) =>
    device.call("resolve_passkey", { id: ids[name], accept: true, masterPassword: PASSWORD });
  assert.deepEqual(await waiting(), [..."bdec"]);

  await device.passTime(179_000);
  await accept("b");
  await accept("c");
  await device.passTime(1000);
  await assert.rejects(accept("d"), { message: EXPIRED });
  assert.deepEqual(await waiting(), []);
  await device.passTime(58_000);
  assert.equal(await poll("b"), "passkey_registration");
  await device.passTime(1000);
  assert.equal(await poll("c"), "error");
});
