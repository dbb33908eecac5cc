// Drives the whole program without its window (build/bin/tindrell_headless).
//
//   const device = await startDevice(t);              // own home folder; cleaned up with the test
//   const secretKey = await device.createVault();     // with PASSWORD
//   await device.call("list_items");                  // rejects with the program's error text
//   assert.equal(await device.failure("get_item", { id: "x" }), "invalid input: id must be a UUID");
//   await device.call("setup_from_file", buffer);     // a Buffer goes as the raw body
//   await device.event("sync-status", (status) => !status.syncing);
//   await device.restart();  await device.quit();  await device.kill();
//   device.dataDir, device.home, device.env, device.pid, device.stderr, device.events
//
// Options: {env, home, program, args, fakeClock, pinPrompt}; an `env` entry of undefined unsets it.
// `passTime` and `shiftWallClock` need `fakeClock`; `answerPin` needs `pinPrompt`.

import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { eventually, PATIENCE_MS } from "./eventually.js";
import { cleanUp } from "./processes.js";

export const PASSWORD = "correct horse battery staple";
/** Keeps a test away from the TPM of the computer that it runs on. */
export const NO_TPM = "device:/nonexistent";

const INHERITED = /^(PATH|TMPDIR|[AT]SAN_OPTIONS|[UL]B?SAN_OPTIONS)$/;

/** The path of one of the project's programs. */
export function programPath(name) {
  return resolve(process.env.TINDRELL_BIN ?? "build/bin", name);
}

/** The environment that keeps a program to the folder `home`. Its vault is in "data" there. */
export function homeEnvironment(home) {
  mkdirSync(join(home, "run"), { recursive: true, mode: 0o700 });
  return {
    ...Object.fromEntries(Object.entries(process.env).filter(([name]) => INHERITED.test(name))),
    HOME: home,
    XDG_RUNTIME_DIR: join(home, "run"),
    TINDRELL_DATA_DIR: join(home, "data"),
    TINDRELL_TPM: NO_TPM,
  };
}

/** One computer: a home folder, and the program running in it. */
export class Device {
  /** Every event since the last start, as `{event, payload}`. */
  events = [];
  /** What the program wrote to standard error since the last start. */
  stderr = "";
  /** Resolves to the exit status, or the signal's name, once the program has ended. */
  exited = Promise.resolve(null);

  #options;
  #child = null;
  #calls = new Map();
  #lastId = 0;
  #taken = new Set();

  /** Starts nothing yet, so that a test can prepare files first. `t` may be null. */
  constructor(t, options = {}) {
    this.#options = options;
    this.home = options.home ?? mkdtempSync(join(tmpdir(), "tindrell-"));
    this.env = { ...homeEnvironment(this.home), ...options.env };
    if (t) cleanUp(t, () => this.dispose());
  }

  get dataDir() {
    return this.env.TINDRELL_DATA_DIR;
  }

  get pid() {
    return this.#child?.pid;
  }

  /** Resolves once the program answers; rejects with its standard error if it ends instead. */
  async start() {
    const { program = programPath("tindrell_headless"), args = [], ...flags } = this.#options;
    const options = [flags.fakeClock && "--fake-clock", flags.pinPrompt && "--pin-prompt"];
    const child = spawn(program, [...options.filter(Boolean), ...args], { env: this.env });
    this.#child = child;
    this.events = [];
    this.stderr = "";
    child.stdin.on("error", () => {});
    child.on("error", (error) => (this.stderr += error.message));
    child.stderr.setEncoding("utf8").on("data", (text) => (this.stderr += text));
    createInterface({ input: child.stdout }).on("line", (line) => this.#receive(JSON.parse(line)));
    this.exited = new Promise((done) => {
      child.on("close", (status, signal) => done(this.#ended(status ?? signal)));
    });
    await this.timesBroughtForward();
    return this;
  }

  /** Quits as the tray does, and resolves to the exit status. */
  quit() {
    this.#child?.stdin.end();
    return this.exited;
  }

  kill(signal = "SIGKILL") {
    this.#child?.kill(signal);
    return this.exited;
  }

  async restart() {
    const status = await this.quit();
    if (status !== 0 && status !== "SIGKILL") throw this.#endedError(status);
    return this.start();
  }

  /** Fails when the program does not quit cleanly, which is how a sanitizer's finding surfaces. */
  async dispose() {
    const wasRunning = this.#child !== null;
    const watchdog = setTimeout(() => this.kill(), PATIENCE_MS);
    const status = await this.quit();
    clearTimeout(watchdog);
    if (!this.#options.home) rmSync(this.home, { recursive: true, force: true });
    if (wasRunning && status !== 0) throw this.#endedError(status);
  }

  call(cmd, args = {}) {
    if (Buffer.isBuffer(args)) return this.#send({ cmd, body: args.toString("base64") });
    return this.#send({ cmd, args });
  }

  /** The error text of a call that must fail. */
  failure(cmd, args) {
    return this.call(cmd, args).then(
      (value) => Promise.reject(new Error(`${cmd} succeeded with ${JSON.stringify(value)}`)),
      (error) => (error.answered ? error.message : Promise.reject(error)),
    );
  }

  /** The payload of the oldest such event, past or to come, that no earlier call has taken. */
  async event(name, accept = () => true) {
    const fits = (each) => each.event === name && !this.#taken.has(each) && accept(each.payload);
    const { found } = await eventually(`the event "${name}"`, () => {
      const found = this.events.find(fits);
      if (found) this.#taken.add(found);
      return (found || !this.#child) && { found };
    });
    if (!found) throw new Error(`the program ended before "${name}": ${this.stderr}`);
    return found.payload;
  }

  /** The payloads of all events of that name so far. */
  payloads(name) {
    return this.events.filter(({ event }) => event === name).map(({ payload }) => payload);
  }

  createVault = (masterPassword = PASSWORD) =>
    this.call("create_local_account", { masterPassword });
  unlock = (masterPassword = PASSWORD) => this.call("unlock", { masterPassword });
  /** Resolves to the new item's id. */
  saveLogin = (item) => this.call("save_item", { item: { title: "Login", urls: [], ...item } });

  /** Lets time pass with the computer awake. Auto-lock has had its turns when this resolves. */
  passTime = (ms) => this.#control("pass_time", { ms });
  /** Moves only the wall clock, as sleep does, or a user who sets it. */
  shiftWallClock = (ms) => this.#control("shift_wall_clock", { ms });
  /** `{idleMs, locked}`. Until this is set, only `touch` and the like count as activity. */
  setSession = (session) => this.#control("set_session", session);
  clickTray = (label) => this.#control("click_tray", { label });
  readClipboard = () => this.#control("read_clipboard");
  writeClipboard = (text) => this.#control("write_clipboard", { text });
  /** Answers the open prompt (announced by the event "pin-prompt") or the next. Null dismisses. */
  answerPin = (pin) => this.#control("answer_pin", { pin });
  /** Resolves to `[deviceId, publicKey, signature]`, the last two in hexadecimal. */
  signWithDeviceKey = (message) => this.#control("sign_with_device_key", { message });
  resetDeviceKey = () => this.#control("reset_device_key");
  timesBroughtForward = () => this.#control("times_brought_forward");

  #control(test, args) {
    return this.#send({ test, args });
  }

  #send(line) {
    if (!this.#child) return Promise.reject(new Error("the program is not running"));
    const id = ++this.#lastId;
    this.#child.stdin.write(`${JSON.stringify({ id, ...line })}\n`);
    return new Promise((fulfil, reject) => this.#calls.set(id, { fulfil, reject }));
  }

  #receive(line) {
    if ("event" in line) return void this.events.push(line);
    const { fulfil, reject } = this.#calls.get(line.id);
    this.#calls.delete(line.id);
    if ("ok" in line) fulfil(line.ok);
    else reject(Object.assign(new Error(line.error), { answered: true }));
  }

  #ended(status) {
    this.#child = null;
    for (const { reject } of this.#calls.values()) reject(this.#endedError(status));
    this.#calls.clear();
    return status;
  }

  #endedError(status) {
    return new Error(`the program ended with ${status}: ${this.stderr}`);
  }
}

export function startDevice(t, options) {
  return new Device(t, options).start();
}
