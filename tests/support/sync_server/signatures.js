// Who sent a signed request: the session, the RFC 9421 signature, the body's digest and the nonce.

import { createHash, createPublicKey } from "node:crypto";
import { createVerifier, httpbis } from "http-message-signatures";
import { Refusal, Violation, badRequest } from "./answers.js";
import { refuseRevoked } from "./devices.js";
import { decode } from "./shapes.js";
import { live, now } from "./state.js";

const ALGORITHM = "ecdsa-p256-sha256";
const SIGNATURE_HEADERS = ["content-digest", "qx-session", "qx-ts", "signature-input", "signature"];
const SIGNATURE = /^qx=:[A-Za-z0-9+/]{86}==:$/;
const SIGNATURE_INPUT = new RegExp(
  '^qx=\\("@method" "@target-uri" "content-digest" "qx-session" "qx-ts"\\)' +
    `;created=(?<created>\\d+);keyid="(?<keyid>[0-9a-f-]{36})";alg="${ALGORITHM}"` +
    ';nonce="(?<nonce>[\\w-]{22})"$',
);

/** The `created`, `keyid` and `nonce` that a request claims, unverified. */
export const signatureParams = (headers) =>
  SIGNATURE_INPUT.exec(headers["signature-input"] ?? "")?.groups;

/** A session token must not travel to an endpoint that has no use for it. */
export function refuseSignature({ headers }) {
  const sent = SIGNATURE_HEADERS.find((name) => name in headers);
  if (sent) throw badRequest(`this endpoint is unsigned and takes no ${sent} header`);
}

function checkedParams({ headers, rawBody }) {
  const missing = SIGNATURE_HEADERS.find((name) => !(name in headers));
  if (missing) throw badRequest(`the ${missing} header is missing`);
  const params = signatureParams(headers);
  if (!params) throw badRequest("malformed signature-input header");
  if (!SIGNATURE.test(headers.signature)) throw badRequest("malformed signature header");
  if (params.created !== headers["qx-ts"]) throw badRequest("qx-ts differs from created");
  const digest = createHash("sha256").update(rawBody).digest("base64");
  if (headers["content-digest"] !== `sha-256=:${digest}:`) {
    throw badRequest("content-digest does not match the body");
  }
  return params;
}

function publicKey(device) {
  const point = decode(device.p256_pk);
  const [x, y] = [point.subarray(1, 33), point.subarray(33)].map((c) => c.toString("base64url"));
  return createPublicKey({ format: "jwk", key: { kty: "EC", crv: "P-256", x, y } });
}

async function isSignedBy(device, { method, url, headers }) {
  const key = { algs: [ALGORITHM], verify: createVerifier(publicKey(device), ALGORITHM) };
  // Clients run on fake clocks, so the library must not judge the signature's age.
  const config = { keyLookup: async () => key, notAfter: Infinity };
  return (await httpbis.verifyMessage(config, { method, url, headers })) === true;
}

/** The approved device behind a signed request. */
export async function authenticate({ state, options, nonces }, request) {
  const { created, keyid, nonce } = checkedParams(request);
  const device = state.devices[keyid];
  if (!device) throw new Refusal(401, "unauthorized", "unknown device");
  if (!(await isSignedBy(device, request))) {
    throw new Violation(401, "bad_signature", "the signature does not verify");
  }
  if (nonces.has(nonce)) throw new Violation(401, "replayed", "the nonce was used before");
  nonces.add(nonce);
  if (Math.abs(now(state) - Number(created)) > (options.maxClockSkew ?? Infinity)) {
    throw new Refusal(401, "clock_skew", "the request's time is too far from the server's");
  }
  refuseRevoked(device);
  const session = live(state, state.sessions, request.headers["qx-session"]);
  if (session?.device_id !== keyid) throw new Refusal(401, "unauthorized", "no valid session");
  if (!device.approved) throw new Refusal(403, "pending_approval", "this device is not approved");
  return device;
}
