// The signed manifest, computed with libraries that share no code with the client.

import { ed25519 } from "@noble/curves/ed25519";
import { blake3 } from "@noble/hashes/blake3";
import * as cbor from "cborg";
import { badRequest } from "./answers.js";
import { decode } from "./shapes.js";

const NO_HASH = Buffer.alloc(32);
const LEAF = Buffer.of(0);
const BRANCH = Buffer.of(1);

const hash = (...pieces) => Buffer.from(blake3(Buffer.concat(pieces)));
const uuidBytes = (id) => Buffer.from(id.replaceAll("-", ""), "hex");

function envelopeMap({ v, alg, kid, n, ct, enc }) {
  const present = { ...(n && { n: decode(n) }), ...(enc && { enc: decode(enc) }) };
  return { v, alg, kid: uuidBytes(kid), ct: decode(ct), ...present };
}

function leafHash({ item_id, revision, wrapped_item_key, payload }) {
  const envelopes = wrapped_item_key && payload ? [wrapped_item_key, payload] : [];
  const revisionBytes = Buffer.alloc(8);
  revisionBytes.writeBigUInt64BE(BigInt(revision));
  const envelopesHash = hash(cbor.encode(envelopes.map(envelopeMap)));
  return hash(LEAF, uuidBytes(item_id), revisionBytes, envelopesHash);
}

/** The Merkle root of item records. */
export function itemsRoot(records) {
  let level = [...records].sort((a, b) => (a.item_id < b.item_id ? -1 : 1)).map(leafHash);
  while (level.length > 1) {
    const above = [];
    for (let i = 0; i < level.length; i += 2) {
      above.push(level[i + 1] ? hash(BRANCH, level[i], level[i + 1]) : level[i]);
    }
    level = above;
  }
  return level[0] ?? NO_HASH;
}

/** The version of each item that was current when the vault's head was `revision`. */
function recordsAt(vault, revision) {
  const versions = [...vault.old_items, ...Object.values(vault.items)];
  const known = versions.filter((record) => record.revision <= revision);
  return new Map(known.map((record) => [record.item_id, record])).values();
}

function decodeBody(body) {
  try {
    return cbor.decode(body) ?? {};
  } catch (error) {
    throw badRequest(`manifest body: ${error.message}`);
  }
}

/** Refuses a manifest that is not what `device` must write as the vault's next one. */
export function checkManifest(manifest, { vault, account, device }) {
  const body = decode(manifest.body);
  if (!ed25519.verify(decode(manifest.signature), body, decode(account.sig_pk))) {
    throw badRequest("the manifest's signature does not verify");
  }
  const sent = decodeBody(body);
  const { created_at, head_revision } = sent;
  if (![created_at, head_revision].every((n) => Number.isSafeInteger(n) && n >= 0)) {
    throw badRequest("the manifest's created_at and head_revision must be unsigned integers");
  }
  const expected = {
    prev: vault.manifest ? hash(decode(vault.manifest.body)) : NO_HASH,
    items: itemsRoot(recordsAt(vault, head_revision)),
    version: manifest.version,
    vault_id: uuidBytes(vault.vault_id),
    device_id: uuidBytes(device.device_id),
    created_at,
    head_revision: Math.min(head_revision, vault.head_revision),
  };
  for (const [name, value] of Object.entries(expected)) {
    if (Buffer.compare(cbor.encode(sent[name]), cbor.encode(value)) !== 0) {
      throw badRequest(`the manifest's ${name} is wrong`);
    }
  }
  if (!body.equals(cbor.encode(expected))) throw badRequest("the manifest is not canonical CBOR");
}
