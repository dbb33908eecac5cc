// Opens a vault that the program wrote, with npm's cryptography and none of ours. It doubles as
// proof that a vault can be recovered without the program.

import { Chacha20Poly1305 } from "@hpke/chacha20poly1305";
import { CipherSuite, DhkemX25519HkdfSha256, HkdfSha256 } from "@hpke/core";
import { xchacha20poly1305 } from "@noble/ciphers/chacha";
import { ed25519, x25519 } from "@noble/curves/ed25519";
import { expand, hkdf } from "@noble/hashes/hkdf";
import { sha256 } from "@noble/hashes/sha256";
import { argon2id } from "hash-wasm";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";
import { startDevice } from "../support/headless.js";

const bytes = (...parts) => Buffer.concat(parts.map((part) => Buffer.from(part)));
const base64 = (text) => Buffer.from(text, "base64url");
const uuid = (text) => Buffer.from(text.replaceAll("-", ""), "hex");
const NIL = Buffer.alloc(16);

function aad(purpose, account, vault = NIL, item = NIL) {
  return bytes(`tindrell/v1/${purpose}`, [0], account, [0], vault, [0], item);
}

function open(key, { n, ct }, associated) {
  return Buffer.from(xchacha20poly1305(key, base64(n), associated).decrypt(base64(ct)));
}

async function openHpke(secretKey, { enc, ct }, associated) {
  const kem = new DhkemX25519HkdfSha256();
  const suite = new CipherSuite({ kem, kdf: new HkdfSha256(), aead: new Chacha20Poly1305() });
  const recipientKey = await kem.deserializePrivateKey(new Uint8Array(secretKey).buffer);
  const context = { recipientKey, enc: base64(enc), info: bytes("tindrell/v1/hpke") };
  return Buffer.from(await suite.open(context, base64(ct), associated));
}

function decodeSecretKey(text) {
  const digits = [...text.replaceAll("-", "").slice(2, -1)];
  const value = (digit) => BigInt("0123456789ABCDEFGHJKMNPQRSTVWXYZ".indexOf(digit));
  const number = digits.reduce((sum, digit) => sum * 32n + value(digit), 0n);
  return Buffer.from(number.toString(16).padStart(32, "0"), "hex");
}

async function deriveUnlockKey(password, secretKey, account, kdf) {
  const stretched = await argon2id({
    password: password.trim().normalize("NFKD"),
    salt: hkdf(sha256, base64(kdf.salt), undefined, bytes("tindrell/v1/argon-salt", account), 16),
    memorySize: kdf.m_kib,
    iterations: kdf.t,
    parallelism: kdf.p,
    hashLength: 32,
    outputType: "binary",
  });
  const fromKey = hkdf(sha256, secretKey, account, "tindrell/v1/secret-key", 32);
  const root = hkdf(sha256, bytes(stretched, fromKey), account, "tindrell/v1/root", 32);
  return expand(sha256, root, "tindrell/v1/auk", 32);
}

test("another implementation gets from the two secrets down to a password", async (t) => {
  const password = " naïve ﬁsh 🐟 password ";
  const device = await startDevice(t);
  const secretKey = decodeSecretKey(await device.createVault(password));
  const itemId = uuid(await device.saveLogin({ title: "Bank", password: 'pä"ss\n' }));
  await device.quit();

  const database = join(device.dataDir, "vault.sqlite");
  const read = (query) => JSON.parse(execFileSync("sqlite3", [database, query]));
  const record = read("SELECT value FROM meta WHERE key = 'account'");
  const [account, vault] = [uuid(record.account_id), uuid(record.primary_vault)];

  const auk = await deriveUnlockKey(password, secretKey, account, record.kdf);
  const keyset = open(auk, record.wrapped_keyset, aad("keyset", account));
  const [encKey, sigSeed] = [keyset.subarray(16, 48), keyset.subarray(48)];
  assert.deepEqual(bytes(x25519.getPublicKey(encKey)), base64(record.enc_pk));
  assert.deepEqual(bytes(ed25519.getPublicKey(sigSeed)), base64(record.sig_pk));
  const local = bytes("tindrell/v1/local/secret-key", account);
  assert.deepEqual(await openHpke(encKey, record.secret_key, local), secretKey);

  const sealedKey = read("SELECT sealed_key FROM vault");
  const vaultKey = (await openHpke(encKey, sealedKey, aad("vault-key", account, vault))).subarray(
    16,
  );
  const meta = open(vaultKey, read("SELECT meta FROM vault"), aad("vault-meta", account, vault));
  assert.equal(meta.toString(), '{"name":"Personal"}');

  const place = [account, vault, itemId];
  const wrapped = read("SELECT wrapped_item_key FROM item");
  const itemKey = open(vaultKey, wrapped, aad("item-key", ...place)).subarray(16);
  const frame = open(itemKey, read("SELECT payload FROM item"), aad("item", ...place));
  assert.equal(JSON.parse(frame.subarray(4, 4 + frame.readUInt32LE())).password, 'pä"ss\n');
});
