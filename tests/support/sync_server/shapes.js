// What a client may send. A shape is a function `(value, where)` that throws a 400 naming the place.

import { ECDH } from "node:crypto";
import { badRequest } from "./answers.js";

const UUID = /^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$/;
const MAX_DEVICE_NAME = 64;
const TAG_BYTES = 16;

export const decode = (encoded) => Buffer.from(encoded, "base64url");

const shape = (wanted, accepts) => (value, where) => {
  if (!accepts(value)) throw badRequest(`${where} must be ${wanted}`);
};

const isText = (value) => typeof value === "string";
const isBase64Url = (value) => isText(value) && decode(value).toString("base64url") === value;
const isObject = (value) => typeof value === "object" && value !== null && !Array.isArray(value);

export const text = shape("a text", isText);
export const uuid = shape("a lower-case UUID", (value) => isText(value) && UUID.test(value));

export const oneOf = (...choices) =>
  shape(choices.join(" or "), (value) => choices.includes(value));

export const integerFrom = (least) =>
  shape(`an integer from ${least}`, (value) => Number.isSafeInteger(value) && value >= least);

export const bytes = (size) =>
  shape(`${size} bytes in base64url`, (v) => isBase64Url(v) && decode(v).length === size);

export const bytesFrom = (least) =>
  shape(`${least} or more bytes in base64url`, (v) => isBase64Url(v) && decode(v).length >= least);

export const nullable = (inner) => (value, where) => value === null || inner(value, where);
export const optional = (inner) => (value, where) => value === undefined || inner(value, where);

/** An object with these members, in this order, and no others. */
export const record = (members) => (value, where) => {
  shape("an object", isObject)(value, where);
  for (const [name, check] of Object.entries(members)) check(value[name], `${where}.${name}`);
  const expected = Object.keys(members).filter((name) => name in value);
  if (Object.keys(value).join() !== expected.join()) {
    throw badRequest(`${where} must have exactly the members [${expected}], in this order`);
  }
};

export const symmetricEnvelope = record({
  v: oneOf(1),
  alg: oneOf("xc20p"),
  kid: uuid,
  n: bytes(24),
  ct: bytesFrom(TAG_BYTES),
});

export const hpkeEnvelope = record({
  v: oneOf(1),
  alg: oneOf("hpke-x25519-chacha"),
  kid: uuid,
  ct: bytesFrom(TAG_BYTES),
  enc: bytes(32),
});

export const kdfParams = record({
  alg: oneOf("argon2id"),
  m_kib: integerFrom(1),
  t: integerFrom(1),
  p: integerFrom(1),
  salt: bytesFrom(16),
});

function p256Point(value, where) {
  bytes(65)(value, where);
  try {
    if (ECDH.convertKey(decode(value), "prime256v1").equals(decode(value))) return;
  } catch {
    // Not on the curve: refused below.
  }
  throw badRequest(`${where} must be an uncompressed P-256 point`);
}

export const deviceEnroll = record({
  device_id: uuid,
  name: shape(
    `a text of at most ${MAX_DEVICE_NAME} characters`,
    (value) => isText(value) && [...value].length <= MAX_DEVICE_NAME,
  ),
  platform: oneOf("ios", "macos", "android", "windows", "linux"),
  p256_pk: p256Point,
});

/** A query parameter that holds a number. */
export const decimal = shape("a decimal number", (value) => /^(0|[1-9]\d*)$/.test(value));
