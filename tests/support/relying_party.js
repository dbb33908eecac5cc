// A web site that uses passkeys. Its checks are those of @simplewebauthn/server.
//
//   const site = new RelyingParty("https://shop.test");
//   const { request, verify } = site.registration("alice");     // or site.signIn()
//   await verify(await approvePasskey(device, browser, request));

import assert from "node:assert/strict";
import { createHash, randomBytes, webcrypto } from "node:crypto";

import { PASSWORD } from "./headless.js";

globalThis.crypto ??= webcrypto;
const webauthn = await import("@simplewebauthn/server");

const base64url = (bytes) => Buffer.from(bytes).toString("base64url");

export class RelyingParty {
  #credentials = new Map();

  constructor(origin, rpId = new URL(origin).hostname) {
    this.origin = origin;
    this.rpId = rpId;
  }

  /** The extension's request, and a check of its result that resolves to the credential's id. */
  registration(userName, extra = {}) {
    const userHandle = base64url(`handle of ${userName}`);
    const { request, answer, expected } = this.#ceremony("create");
    const verify = async (result) => {
      const { verified, registrationInfo } = await webauthn.verifyRegistrationResponse({
        response: answer(result, { attestationObject: result.attestationObject }),
        ...expected,
      });
      assert.ok(verified);
      assert.equal(registrationInfo.credential.id, result.credentialId);
      this.#credentials.set(result.credentialId, { ...registrationInfo.credential, userHandle });
      return result.credentialId;
    };
    const members = { rpName: "The Shop", userName, userHandle, algorithms: [-257, -7] };
    return { request: { ...request, ...members, ...extra }, verify };
  }

  signIn(extra = {}) {
    const { request, answer, expected } = this.#ceremony("get");
    const verify = async (result) => {
      const { authenticatorData, signature, userHandle } = result;
      const credential = this.#credentials.get(result.credentialId);
      const { verified } = await webauthn.verifyAuthenticationResponse({
        response: answer(result, { authenticatorData, signature, userHandle }),
        credential,
        ...expected,
      });
      assert.ok(verified);
      assert.equal(userHandle, credential.userHandle);
      return result.credentialId;
    };
    return { request: { ...request, ...extra }, verify };
  }

  #ceremony(kind) {
    const { origin, rpId } = this;
    const challenge = base64url(randomBytes(32));
    const clientData = JSON.stringify({ type: `webauthn.${kind}`, challenge, origin });
    const clientDataHash = createHash("sha256").update(clientData).digest("base64url");
    return {
      request: { type: `passkey_${kind}`, origin, rpId, clientDataHash },
      expected: { expectedChallenge: challenge, expectedOrigin: origin, expectedRPID: rpId },
      answer: ({ credentialId: id }, response) => ({
        id,
        rawId: id,
        type: "public-key",
        clientExtensionResults: {},
        response: { ...response, clientDataJSON: base64url(clientData) },
      }),
    };
  }
}

/** Sends the request, accepts it as the user, and resolves to the result. */
export async function approvePasskey(device, browser, request, credentialId = null) {
  const { requestId, ...prompted } = await browser.request(request);
  assert.deepEqual(prompted, { type: "passkey_prompted" });
  const decision = { id: requestId, accept: true, credentialId, masterPassword: PASSWORD };
  await device.call("resolve_passkey", decision);
  return browser.request({ type: "passkey_result", origin: request.origin, requestId });
}
