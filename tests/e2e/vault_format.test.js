// Opens a vault that the program wrote, with npm's cryptography and none of ours. It doubles as
// proof that a vault can be recovered without the program.

import { ed25519, x25519 } from "@noble/curves/ed25519";
import assert from "node:assert/strict";
import { test } from "node:test";
import { startDevice } from "../support/headless.js";
import { aad, base64, bytes, open, openHpke, openVaultFile, uuid } from "../support/vault_file.js";

test("another implementation gets from the two secrets down to a password", async (t) => {
  const password = " naïve ﬁsh 🐟 password ";
  const device = await startDevice(t);
  const secretKeyText = await device.createVault(password);
  const itemId = uuid(await device.saveLogin({ title: "Bank", password: 'pä"ss\n' }));
  await device.quit();

  const { read, record, account, vault, keys } = await openVaultFile(
    device.dataDir,
    password,
    secretKeyText,
  );
  const { secretKey, encKey, sigSeed, vaultKey } = keys;
  assert.deepEqual(bytes(x25519.getPublicKey(encKey)), base64(record.enc_pk));
  assert.deepEqual(bytes(ed25519.getPublicKey(sigSeed)), base64(record.sig_pk));
  const local = bytes("tindrell/v1/local/secret-key", account);
  assert.deepEqual(await openHpke(encKey, record.secret_key, local), secretKey);

  const meta = open(vaultKey, read("SELECT meta FROM vault"), aad("vault-meta", account, vault));
  assert.equal(meta.toString(), '{"name":"Personal"}');

  const place = [account, vault, itemId];
  const wrapped = read("SELECT wrapped_item_key FROM item");
  const itemKey = open(vaultKey, wrapped, aad("item-key", ...place)).subarray(16);
  const frame = open(itemKey, read("SELECT payload FROM item"), aad("item", ...place));
  assert.equal(JSON.parse(frame.subarray(4, 4 + frame.readUInt32LE())).password, 'pä"ss\n');
});
