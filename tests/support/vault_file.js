// Opens a vault that the program wrote, with npm's cryptography and none of ours.

import { Chacha20Poly1305 } from "@hpke/chacha20poly1305";
import { CipherSuite, DhkemX25519HkdfSha256, HkdfSha256 } from "@hpke/core";
import { xchacha20poly1305 } from "@noble/ciphers/chacha";
import { expand, hkdf } from "@noble/hashes/hkdf";
import { sha256 } from "@noble/hashes/sha256";
import { argon2id } from "hash-wasm";
import { execFileSync } from "node:child_process";
import { join } from "node:path";

export const bytes = (...parts) => Buffer.concat(parts.map((part) => Buffer.from(part)));
export const base64 = (text) => Buffer.from(text, "base64url");
export const uuid = (text) => Buffer.from(text.replaceAll("-", ""), "hex");
const NIL = Buffer.alloc(16);

export function aad(purpose, account, vault = NIL, item = NIL) {
  return bytes(`tindrell/v1/${purpose}`, [0], account, [0], vault, [0], item);
}

export function open(key, { n, ct }, associated) {
  return Buffer.from(xchacha20poly1305(key, base64(n), associated).decrypt(base64(ct)));
}

export async function openHpke(secretKey, { enc, ct }, associated) {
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

async function deriveKeys(password, secretKey, account, kdf) {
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
  const [auk, loginKey] = ["auk", "opaque-pwd"].map((use) =>
    bytes(expand(sha256, root, `tindrell/v1/${use}`, 32)),
  );
  return { stretched: bytes(stretched), root: bytes(root), auk, loginKey };
}

/**
 * Walks from the two secrets down to the vault key. `keys` holds every key on the way, and `read`
 * gives the JSON value that a query selects.
 */
export async function openVaultFile(dataDir, password, secretKeyText) {
  const database = join(dataDir, "vault.sqlite");
  const read = (query) =>
    JSON.parse(execFileSync("sqlite3", ["-cmd", ".timeout 60000", database, query]));
  const record = read("SELECT value FROM meta WHERE key = 'account'");
  const [account, vault] = [uuid(record.account_id), uuid(record.primary_vault)];

  const secretKey = decodeSecretKey(secretKeyText);
  const derived = await deriveKeys(password, secretKey, account, record.kdf);
  const keyset = open(derived.auk, record.wrapped_keyset, aad("keyset", account));
  const [encKey, sigSeed] = [keyset.subarray(16, 48), keyset.subarray(48)];
  const sealedKey = read("SELECT sealed_key FROM vault");
  const vaultKey = (await openHpke(encKey, sealedKey, aad("vault-key", account, vault))).subarray(
    16,
  );
  return {
    read,
    record,
    account,
    vault,
    keys: { secretKey, ...derived, encKey, sigSeed, vaultKey },
  };
}
