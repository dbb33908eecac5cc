// A browser with the extension, as the desktop program sees it: the real tindrell_nmh, driven over
// its standard input and output.
//
//   const browser = await pairedBrowser(t, device);   // the vault must be unlocked
//   await browser.request({ type: "fill", origin, itemId });
//   await browser.open();                             // a new session, as after a restart
//   const other = startBrowser(t, device);            // not paired; see extension/protocol.js
//   await other.send({ t: "ping" });
//
// `device` needs only `env`, and `call` for `pairedBrowser`. `t` may be null: then call `close`.

import { spawn } from "node:child_process";
import { webcrypto } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { Extension } from "./extension/protocol.js";
import { programPath } from "./headless.js";

export const CALLER = "chrome-extension://abcdefghijklmnopabcdefghijklmnop/";
export const MAX_FRAME = 1 << 20;

const wordsFile = new URL("../../core/qx-ffi/bridge/fingerprint_words.h", import.meta.url);
export const WORD_TABLE = readFileSync(wordsFile, "utf8").match(/(?<=")[a-z]+(?=",)/g);

/** `size` differs from the body's only in a frame that lies. */
export function frame(body, size = Buffer.byteLength(body)) {
  const count = Buffer.alloc(4);
  count.writeUInt32LE(size);
  return Buffer.concat([count, Buffer.from(body)]);
}

/** Gives a function that resolves to the stream's next frame as text, or to null at its end. */
export function frameReader(stream) {
  const chunks = stream[Symbol.asyncIterator]();
  let buffered = Buffer.alloc(0);
  return async () => {
    while (buffered.length < 4 || buffered.length < 4 + buffered.readUInt32LE()) {
      const { value } = await chunks.next().catch(() => ({}));
      if (!value) return null;
      buffered = Buffer.concat([buffered, value]);
    }
    const end = 4 + buffered.readUInt32LE();
    const body = buffered.subarray(4, end);
    buffered = buffered.subarray(end);
    return body.toString();
  };
}

/** The socket that the device serves, for tests that go round the host. */
export function socketPath({ env }) {
  const name = readdirSync(env.XDG_RUNTIME_DIR).find((each) => /^tindrell-nmh-\w*$/.test(each));
  return join(env.XDG_RUNTIME_DIR, name);
}

/** One run of tindrell_nmh. */
export class Host {
  stderr = "";

  /** Further options are those of `spawn`. */
  constructor(t, { args = [CALLER], program = programPath("tindrell_nmh"), ...options }) {
    this.process = spawn(program, args, options);
    this.process.stdin.on("error", () => {});
    this.process.stderr.on("data", (text) => (this.stderr += text));
    this.read = frameReader(this.process.stdout);
    this.exited = new Promise((done) => {
      this.process.on("close", (status, signal) => done(status ?? signal));
    });
    t?.after(() => this.close());
  }

  /** Sends one frame and resolves to the text of the answer. */
  exchange(body) {
    this.process.stdin.write(frame(body));
    return this.read();
  }

  /** Ends the host's input, and resolves to its exit status. */
  close(lastBytes) {
    this.process.stdin.end(lastBytes);
    return this.exited;
  }
}

export function startBrowser(t, device, options) {
  const host = new Host(t, { env: device.env, ...options });
  const send = async (message) => JSON.parse(await host.exchange(JSON.stringify(message)));
  const browser = new Extension(send, webcrypto, WORD_TABLE);
  return Object.assign(browser, { host, close: () => host.close() });
}

/** A browser that the user has accepted, with a session open. */
export async function pairedBrowser(t, device, name = "Test browser") {
  const browser = startBrowser(t, device);
  const { id } = await browser.startPairing(name);
  await device.call("resolve_pairing", { id, accept: true });
  await browser.open();
  return browser;
}
