// A stand-in for the sync server: in memory, on loopback, and strict about what a client sends.
// C++ tests run it as a program (see main.js); Node tests import it:
//
//   const server = await startSyncServer({ registration: "open" });  // see DEFAULT_OPTIONS
//   t.after(() => server.close());
//
//   server.url, server.options      options may be changed while it runs
//   server.state, server.vault      plain JSON to read and tamper with (see state.js)
//   server.requests                 {index, method, path, query, headers, body, deviceId, status, ...}
//   server.violations               what no correct client sends; a test expects it to stay empty
//   await server.waitForRequest("DELETE /v1/devices/tickets/*", { from, answered })
//   server.approve(id), revoke(id), expireSessions(), advanceClock(seconds)
//
// Faults (see faults.js) take a match and last for one request unless `times` says otherwise:
//
//   server.fail("GET /v1/vaults", { status: 503, times: Infinity }).remove();
//   server.drop("PUT /v1/vaults/*/items/*");
//   server.answer("GET /v1/devices", { body: "[] junk" });
//   server.rewrite("GET /v1/vaults/*/changes", (page) => void page.items.reverse());
//   const held = server.hold("GET /v1/join/*"); await held.reached; held.release();
//   server.intercept("**", async (request, next) => (unlucky() ? DROP : next()));

import * as opaque from "@serenity-kit/opaque";
import { errorAnswer } from "./answers.js";
import { controlEndpoint } from "./control.js";
import { revokeDevice } from "./devices.js";
import { Faults } from "./faults.js";
import { RequestLog, matcher } from "./requests.js";
import { serve } from "./router.js";
import { emptyState } from "./state.js";
import { listen } from "./transport.js";

export { DISCONNECT, DROP } from "./faults.js";

export const SETUP_CODE = "setup-code";
export const INVITE_CODE = "invite-code";

const DEFAULT_OPTIONS = {
  /** Whether the first account needs `setupCode`. False acts as a server that already has one. */
  setupOpen: true,
  setupCode: SETUP_CODE,
  /** How later accounts register: null (not at all), "invite" or "open". */
  registration: null,
  /** Invite codes, each good for one account. */
  invites: [INVITE_CODE],
  /** Whether a new device without a ticket waits for approval. */
  requireApproval: true,
  /** The most records in one page of changes. */
  pageSize: 500,
  /** Whether a published manifest's signature, encoding, chain and Merkle root are checked. */
  checkManifests: true,
  /** Seconds that a signature's time may be off; null for any. */
  maxClockSkew: null,
  /** `{key, cert, maxVersion}` as for `node:tls`, with the chain in `cert`. Offers HTTP/2. */
  tls: null,
  /** The host in `url`: a name of 127.0.0.1. */
  hostname: "127.0.0.1",
};

class SyncServer extends Faults {
  state = emptyState();
  violations = [];
  nonces = new Set();
  opaqueSetup = opaque.server.createSetup();
  #log = new RequestLog();
  #listener;

  constructor(options) {
    super();
    const unknown = Object.keys(options).find((name) => !(name in DEFAULT_OPTIONS));
    if (unknown) throw new Error(`unknown sync server option ${unknown}`);
    this.options = { ...structuredClone(DEFAULT_OPTIONS), ...options };
  }

  async start() {
    const control = controlEndpoint(this);
    const handle = (request) => control(request) ?? this.#handle(request);
    this.#listener = await listen(this.options, handle);
    this.url = this.#listener.url;
    return this;
  }

  /** Cuts every connection, held requests included. */
  close() {
    return this.#listener.close();
  }

  /** The first vault, which in most tests is the only one. */
  get vault() {
    return Object.values(this.state.vaults)[0];
  }

  get requests() {
    return this.#log.entries;
  }

  requestsTo(match) {
    return this.requests.filter(matcher(match));
  }

  /** The first match, past or future, from index `from` on, once `answered` (or else received). */
  waitForRequest(match, options) {
    return this.#log.waitFor(match, options);
  }

  approve(deviceId) {
    this.state.devices[deviceId].approved = true;
  }

  revoke(deviceId) {
    revokeDevice(this.state, this.state.devices[deviceId]);
  }

  expireSessions() {
    this.state.sessions = {};
  }

  /** A rendezvous lasts 5 minutes, a ticket 10, and a session 30 days. */
  advanceClock(seconds) {
    this.state.clock_offset += seconds;
  }

  reportViolation({ method, path }, message) {
    this.violations.push(`${method} ${path}: ${message}`);
    console.error(`sync server: ${this.violations.at(-1)}`);
  }

  async #handle(request) {
    request.index = this.requests.length;
    this.#log.add(request);
    let answer;
    try {
      answer = await this.throughFaults(request, () => serve(this, request));
      if (!answer) throw new Error("an interceptor gave no answer");
    } catch (error) {
      this.reportViolation(request, error.stack);
      answer = errorAnswer(500, "internal", error.message);
    }
    this.#log.finish(request, answer);
    return answer;
  }
}

export async function startSyncServer(options = {}) {
  await opaque.ready;
  return new SyncServer(options).start();
}
