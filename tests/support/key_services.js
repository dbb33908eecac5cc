// Real key services for one test: a software TPM, and a session bus with gnome-keyring on it.
// Each has an `env` to give to the program, and ends with the test.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startBus } from "./bus.js";
import { eventually } from "./eventually.js";
import { cleanUp, isStopped, runTool } from "./processes.js";

/** Child processes that share a temporary folder. */
class Service {
  folder = mkdtempSync(join(tmpdir(), "tindrell-"));
  #children = [];

  constructor(t) {
    cleanUp(t, async () => {
      for (const child of this.#children) await this.end(child, "SIGKILL");
      rmSync(this.folder, { recursive: true, force: true });
    });
  }

  /**
   * In a group of its own, as `startGroup` starts one: a stopped child in the runner's group would
   * get SIGHUP from the kernel once the shell that started the run ends, and quit.
   */
  spawn(program, args, env = {}) {
    const child = spawn(program, args, {
      env: { PATH: process.env.PATH, HOME: this.folder, XDG_RUNTIME_DIR: this.folder, ...env },
      stdio: ["pipe", "ignore", "ignore"],
      detached: true,
    });
    this.#children.unshift(child);
    return child;
  }

  async end(child, signal = "SIGTERM") {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.kill(signal);
    await once(child, "exit");
  }
}

function accepting(path) {
  const probe = () =>
    new Promise((done) => {
      const socket = connect(path, () => socket.end());
      socket.on("error", () => {}).on("close", (failed) => done(!failed));
    });
  return eventually(`the socket ${path}`, probe);
}

/** Locks out after three wrong PINs. Nothing frees its slots when a program forgets to. */
class Tpm extends Service {
  #socket = join(this.folder, "tpm");
  #process;
  env = { TINDRELL_TPM: `swtpm:path=${this.#socket}` };

  async start() {
    this.#process = this.spawn("swtpm", [
      ...["socket", "--tpm2", "--tpmstate", `dir=${this.folder}`],
      ...["--server", `type=unixio,path=${this.#socket}`],
      ...["--ctrl", `type=unixio,path=${this.#socket}.ctrl`],
      ...["--flags", "not-need-init,startup-clear"],
    ]);
    await accepting(this.#socket);
    return this;
  }

  async stop() {
    await this.#command("8001 0000000c 00000145 0000"); // Shutdown
    await this.end(this.#process);
  }

  /** As the firmware's "clear the TPM" does. */
  clear = () => this.#asLockoutAuthority("00000126");
  endLockout = () => this.#asLockoutAuthority("00000139");

  /** How many keys and sessions are loaded. */
  async slotsInUse() {
    const count = async (first) =>
      (await this.#command(`8001 00000016 0000017a 00000001 ${first} 00000040`)).readUInt32BE(15);
    return (await count("80000000")) + (await count("02000000"));
  }

  #asLockoutAuthority(code) {
    return this.#command(`8002 0000001b ${code} 4000000a 00000009 40000009 0000 00 0000`);
  }

  async #command(hex) {
    const socket = connect(this.#socket);
    socket.write(Buffer.from(hex.replaceAll(" ", ""), "hex"));
    const [answer] = await once(socket, "data");
    socket.destroy();
    if (answer.readUInt32BE(6) !== 0) throw new Error(`the TPM said ${answer.toString("hex")}`);
    return answer;
  }
}

/**
 * The bus starts no services by itself, so without `start` there is no keyring on it. The bus
 * ends after the keyring, since the keyring's clean-up comes first.
 */
class Keyring extends Service {
  env;
  bus;
  daemon;

  async startBus(t) {
    this.bus = await startBus(t);
    this.env = { DBUS_SESSION_BUS_ADDRESS: this.bus.address };
    return this;
  }

  /** Starts the keyring unlocked, with whatever it held before. */
  async start() {
    mkdirSync(join(this.folder, ".local/share"), { recursive: true });
    const args = ["--foreground", "--unlock", "--components=secrets"];
    this.daemon = this.spawn("gnome-keyring-daemon", args, this.env);
    this.daemon.stdin.end("login password");
    const ready = async () => (await this.#call("ReadAlias", "default")).includes("login");
    await eventually("the keyring", ready);
    return this;
  }

  stop = () => this.end(this.daemon);
  lock = () => this.#call("Lock", "['/org/freedesktop/secrets/collection/login']");

  /** Runs `work` while the keyring is stopped, as a hung one is, and then checks that it was. */
  async whileStopped(work) {
    const { daemon } = this;
    daemon.kill("SIGSTOP");
    await work();
    const still = daemon.exitCode === null && daemon.signalCode === null && isStopped(daemon.pid);
    assert.ok(still, "the stopped keyring went on or ended during the outage");
  }

  async keyCount() {
    const found = await this.#call("SearchItems", "{'application': 'tindrell'}");
    return found.split("/collection/").length - 1;
  }

  #call(method, argument) {
    return runTool("gdbus", [
      ...["call", "--address", this.env.DBUS_SESSION_BUS_ADDRESS],
      ...["--dest", "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets"],
      ...["--method", `org.freedesktop.Secret.Service.${method}`, argument],
    ]);
  }
}

export const startTpm = (t) => new Tpm(t).start();
export const startKeyring = async (t) => (await new Keyring(t).startBus(t)).start();
