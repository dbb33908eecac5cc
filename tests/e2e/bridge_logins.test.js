// Which site gets which login, and what becomes of the logins that the browser offers.

import assert from "node:assert/strict";
import { test } from "node:test";

import { pairedBrowser } from "../support/browser.js";
import { startDevice } from "../support/headless.js";
import { TOTP_SECRET, totpCode } from "../support/one_time_code.js";

const origin = "https://shop.test";
const error = (code) => ({ type: "error", code });

async function setUp(t) {
  const device = await startDevice(t, { fakeClock: true });
  await device.createVault();
  const browser = await pairedBrowser(t, device);
  const ask = (type, members) => browser.request({ type, origin, ...members });
  const resolveOffer = async (accept) => {
    const [offer] = await device.call("pending_saves");
    await device.call("resolve_save", { id: offer.id, accept });
    return offer;
  };
  return { device, ask, resolveOffer };
}

test("a query lists the site's logins, closest first and without secrets", async (t) => {
  const { device, ask } = await setUp(t);
  for (const [title, ...urls] of [
    ["apple", "https://www.shop.test"],
    ["Zebra", "https://login.shop.test"],
    ["upgraded", "http://shop.test"],
    ["elsewhere", "https://other.test"],
    ["nowhere"],
  ]) {
    await device.saveLogin({ title, urls, password: "secret" });
  }
  const id = await device.saveLogin({
    title: "zzz",
    urls: ["https://www.shop.test", "shop.test/sign-in"],
    totp: "JBSWY3DPEHPK3PXP",
    sign_in_with: { provider: "github", account: null },
  });

  const { type, items } = await ask("query", { origin: "HTTPS://Shop.test:443/a?b#c" });
  assert.equal(type, "identities");
  assert.equal(items.map(({ title }) => title).join(), "zzz,upgraded,Zebra,apple");
  const signInWith = { account: null, provider: "github", providerName: "GitHub" };
  assert.deepEqual(items[0], { id, signInWith, title: "zzz", totp: true, username: "" });
  assert.deepEqual(items[1], { id: items[1].id, title: "upgraded", totp: false, username: "" });
});

test("a fill and a one-time code come for a matching item only", async (t) => {
  const { device, ask } = await setUp(t);
  const login = { username: "ann", password: 'p"ä\\ss\n😀' };
  const totp = TOTP_SECRET;
  const itemId = await device.saveLogin({ urls: [origin], totp, ...login });
  const bare = await device.saveLogin({ urls: [origin] });
  const foreign = await device.saveLogin({ urls: ["https://other.test"], totp, ...login });

  assert.deepEqual(await ask("fill", { itemId }), { type: "credential", ...login });
  const nothing = { type: "credential", username: "", password: "" };
  assert.deepEqual(await ask("fill", { itemId: bare }), nothing);

  const now = (await device.call("list_pairings"))[0].created_at;
  const code = totpCode(now);
  const secondsRemaining = 30 - (now % 30);
  assert.deepEqual(await ask("totp", { itemId }), { type: "totp", code, secondsRemaining });

  for (const [type, members, refusal] of [
    ["fill", { itemId: foreign }, "origin_mismatch"],
    ["fill", { itemId: itemId.toUpperCase() }, "origin_mismatch"],
    ["fill", { itemId: "" }, "bad_request"],
    ["totp", { itemId: bare }, "bad_request"],
    ["export", {}, "unknown_type"],
    ["export", { origin: null }, "bad_request"],
  ]) {
    assert.deepEqual(await ask(type, members), error(refusal), JSON.stringify(members));
  }
});

test("look-alike sites get nothing", async (t) => {
  const { device, ask } = await setUp(t);
  const secrets = { password: "secret", totp: "JBSWY3DPEHPK3PXP" };
  const refused = (site) => ({ site, code: "bad_request" });
  const table = {
    "https://bank.com": [
      refused("https://bank.com@evil.com"),
      refused("https://bank.com:443@evil.com"),
      refused("https://evil.com@bank.com"),
      refused("https://bank.com%2eevil.com%2f"),
      refused("ftp://bank.com"),
      refused("blob:https://bank.com/1"),
      refused("bank.com"),
      "https://evil.com\\@bank.com",
      "https://evil.com\\.bank.com",
      "https://evil.com#@bank.com",
      "https://evil.com/?https://bank.com",
      "https://bank.com.evil.com",
      "https://bank.com。evil.com",
      "https://bank.community",
      "https://mybank.com",
      "https://bаnk.com", // With a Cyrillic letter.
      "https://com",
      "http://bank.com",
      "http://bank.com:443",
    ],
    "https://alice.github.io": ["https://mallory.github.io", "https://github.io"],
    "https://alice.co.uk": ["https://mallory.co.uk"],
    "https://192.168.1.10": ["https://192.168.1.11", "https://10.0.1.10", "https://192.168.1.100"],
    "https://[2001:db8::1]": ["https://[2001:db8::2]"],
    "https://decoy.org@real.org": ["https://decoy.org"],
    "https://real.net\\@decoy.net": ["https://decoy.net"],
  };
  for (const [saved, lookAlikes] of Object.entries(table)) {
    const itemId = await device.saveLogin({ urls: [saved], ...secrets });
    const genuine = await ask("fill", { origin: new URL(saved).origin, itemId });
    assert.equal(genuine.password, "secret", saved);

    for (const each of lookAlikes) {
      const { site = each, code = "origin_mismatch" } = each;
      assert.deepEqual((await ask("query", { origin: site })).items ?? [], [], site);
      assert.deepEqual(await ask("fill", { origin: site, itemId }), error(code), site);
      assert.deepEqual(await ask("totp", { origin: site, itemId }), error(code), site);
    }
  }
});

test("a locked vault gives nothing, not even whether a password is right", async (t) => {
  const { device, ask, resolveOffer } = await setUp(t);
  const login = { username: "ann", password: "secret" };
  const itemId = await device.saveLogin({ urls: [origin], totp: "JBSWY3DPEHPK3PXP", ...login });
  await device.call("lock");
  for (const type of ["query", "fill", "totp", "passkey_query"]) {
    assert.deepEqual(await ask(type, { itemId, rpId: "shop.test" }), error("locked"), type);
  }
  assert.deepEqual(await ask("save", login), { type: "save_prompted" });
  await assert.rejects(resolveOffer(true), { message: "Unlock Tindrell to save." });

  await device.unlock();
  assert.equal((await resolveOffer(true)).update, true);
});

test("a fill holds off auto-lock, and a query does not", async (t) => {
  const { device, ask } = await setUp(t);
  await device.call("set_idle_minutes", { minutes: 1 });
  for (const [type, locked] of [
    ["fill", false],
    ["query", true],
  ]) {
    await device.call("touch");
    await device.passTime(40_000);
    await ask(type, { itemId: "any" });
    await device.passTime(40_000);
    assert.equal((await device.call("state")).locked, locked, type);
  }
});

test("an offered password makes a login, and later changes only its password", async (t) => {
  const { device, ask, resolveOffer } = await setUp(t);
  const site = { origin: "https://www.www.shop.test/sign-in", username: "ann" };
  assert.deepEqual(await ask("save", { ...site, password: "first" }), { type: "save_prompted" });
  assert.deepEqual(await device.call("list_items"), []);
  const offer = await resolveOffer(true);
  assert.deepEqual(await device.event("save-request"), offer);
  const urls = ["https://www.www.shop.test"];
  const { id: offerId, ...shown } = offer;
  assert.deepEqual(shown, { origin: urls[0], username: "ann", update: false, provider: null });
  const again = await device.failure("resolve_save", { id: offerId, accept: true });
  assert.equal(again, "This save request expired.");

  const [{ id, ...created }] = await device.call("list_items");
  assert.deepEqual([created.title, created.username, created.urls], ["shop.test", "ann", urls]);
  assert.deepEqual(await ask("save", { ...site, password: "first" }), { type: "saved" });
  assert.deepEqual(await device.call("pending_saves"), []);

  await device.call("set_tags", { id, tags: ["kept"] });
  const before = await device.call("list_items");
  for (const [accept, password] of [
    [false, "first"],
    [true, "second"],
  ]) {
    await ask("save", { ...site, password: "second" });
    assert.equal((await resolveOffer(accept)).update, true);
    assert.equal((await ask("fill", { itemId: id })).password, password);
  }
  assert.deepEqual(await device.call("list_items"), before);
});

test("an offered provider goes to the login that it most likely belongs to", async (t) => {
  const { device, ask, resolveOffer } = await setUp(t);
  const offer = async (provider, account) => {
    const { type } = await ask("save_sign_in", { provider, account });
    return type === "saved" ? type : (await resolveOffer(true)).provider;
  };
  const logins = async () =>
    (await ask("query")).items
      .map(({ username, signInWith }) => `${username}/${signInWith.provider}/${signInWith.account}`)
      .sort();

  const itemId = await device.saveLogin({ urls: [origin], username: "ann", password: "kept" });
  assert.equal(await offer(" GOOGLE ", " ann@mail.test "), "Google");
  assert.deepEqual(await logins(), ["ann/google/ann@mail.test"]);
  assert.equal(await offer("google", "ann@mail.test"), "saved");
  assert.equal(await offer("google"), "saved");

  assert.equal(await offer("google", "bob"), "Google");
  assert.equal(await offer("x".repeat(40)), "x".repeat(32));
  assert.equal(await offer("apple", "ann"), "Apple");
  assert.deepEqual(await logins(), [`/${"x".repeat(32)}/null`, "ann/apple/ann", "bob/google/bob"]);
  assert.equal((await ask("fill", { itemId })).password, "kept");
});

test("offers are limited in size, number and age", async (t) => {
  const { device, ask } = await setUp(t);
  const waiting = async () => (await device.call("pending_saves")).map((o) => o.username).join("");
  for (const [type, members] of [
    ["save", {}],
    ["save", { password: "" }],
    ["save", { password: 5 }],
    ["save", { password: "x".repeat(4097) }],
    ["save", { password: "x", username: "x".repeat(513) }],
    ["save_sign_in", { provider: "  " }],
    ["save_sign_in", { provider: "my_provider" }],
  ]) {
    assert.deepEqual(await ask(type, members), error("bad_request"));
  }
  const longest = { username: "é".repeat(512), password: "😀".repeat(4096) };
  assert.deepEqual(await ask("save", longest), { type: "save_prompted" });

  for (const username of "abcdefgh") await ask("save", { username, password: "x" });
  await device.passTime(599_000);
  await ask("save_sign_in", { provider: "google", account: "c" });
  assert.equal(await waiting(), "abdefghc");
  await device.passTime(1000);
  assert.equal(await waiting(), "c");
});
