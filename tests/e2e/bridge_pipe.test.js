// The socket between the two programs: who gets it, and what hostile clients achieve.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { chmodSync, existsSync, statSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import { text } from "node:stream/consumers";
import { test } from "node:test";

import { frame, frameReader, MAX_FRAME, socketPath, startBrowser } from "../support/browser.js";
import { Device, startDevice } from "../support/headless.js";

const PING = '{"t":"ping"}';
const PONG = '{"t":"pong","version":"1.0.0"}';
const error = (code) => `{"code":"${code}","t":"error"}`;
const ping = (t, device) => startBrowser(t, device).host.exchange(PING);

async function client(t, device) {
  const socket = connect(socketPath(device)).on("error", () => {});
  await once(socket, "connect");
  t.after(() => socket.destroy());
  return { socket, read: frameReader(socket) };
}

test("every well-framed message gets one reply, and the connection goes on", async (t) => {
  const { host } = startBrowser(t, await startDevice(t));
  const nested = (depth) => `{"t":"ping","x":${"[".repeat(depth - 1)}${"]".repeat(depth - 1)}}`;
  const bytes = (size, fill = 9) => Buffer.alloc(size, fill).toString("base64");
  const orderEight = "4Ot6fDtBuK4WVuP68Z/EatoJjeucMrH9hmIFFl9JuAA=";
  const cases = {
    [PONG]: [PING, `${PING} \t\r\n`, PING.padEnd(MAX_FRAME), nested(128)],
    [error("unknown_type")]: ["{}", "[]", "7", "null", { t: 5 }, { t: "PING" }],
    [error("bad_session")]: [{ t: "msg" }, { t: "msg", n: 0, c: bytes(16) }],
    [error("not_paired")]: [
      { t: "open", pairing_id: "unknown", nonce: bytes(16) },
      { t: "pair_confirm", pairing_id: "unknown", proof: "" },
    ],
    [error("bad_request")]: [
      ...["", "ping", `${PING}x`, PING.slice(0, -1), Buffer.from('"\xff"', "latin1")],
      ...[nested(129), "[".repeat(MAX_FRAME)],
      ...[undefined, 5, "*", bytes(31), bytes(33), bytes(32, 0), orderEight].map((pub) => ({
        t: "pair_init",
        pub,
      })),
      { t: "pair_confirm", proof: bytes(52) },
      { t: "pair_confirm", pairing_id: "unknown", proof: "*" },
      { t: "open", nonce: bytes(16) },
      { t: "open", pairing_id: "unknown", nonce: bytes(15) },
    ],
  };
  for (const [reply, messages] of Object.entries(cases)) {
    for (const message of messages) {
      const body = message.constructor === Object ? JSON.stringify(message) : message;
      assert.equal(await host.exchange(body), reply, String(body).slice(0, 80));
    }
  }
});

test("a broken frame closes its own connection only", async (t) => {
  const device = await startDevice(t, { env: { TINDRELL_DEVICE_KEY: "file" } });
  const { host } = startBrowser(t, device);
  assert.equal(await host.exchange(PING), PONG);

  const oversized = await client(t, device);
  oversized.socket.write(frame(PING, MAX_FRAME + 1));
  assert.equal(await oversized.read(), null);
  for (const cutOff of ["\x0c\0", frame(PING, 100)]) {
    const { socket, read } = await client(t, device);
    socket.end(cutOff);
    assert.equal(await read(), null);
  }
  assert.equal(await host.exchange(PING), PONG);
  assert.equal(device.stderr, "");
});

test("clients that stall or vanish hold up neither others nor quitting", async (t) => {
  const device = await startDevice(t);
  const flood = Buffer.concat(Array(50_000).fill(frame(PING)));
  const [, midFrame, neverReads, vanishes] = await Promise.all(
    [1, 2, 3, 4].map(() => client(t, device)),
  );
  midFrame.socket.write(frame("{", 100));
  neverReads.socket.write(flood);
  vanishes.socket.write(flood);
  await vanishes.read();
  vanishes.socket.destroy();

  assert.equal(await ping(t, device), PONG);
  assert.equal(await device.quit(), 0);
});

test("a second copy leaves the pipe to the first, and a killed copy's is taken over", async (t) => {
  const first = await startDevice(t);
  assert.equal((await first.call("state")).ipc_error, null);
  assert.equal(statSync(socketPath(first)).mode & 0o777, 0o600);

  const second = await startDevice(t, { env: { XDG_RUNTIME_DIR: first.env.XDG_RUNTIME_DIR } });
  const { ipc_error } = await second.call("state");
  assert.equal(ipc_error, "Another Tindrell instance is serving the browser extension.");
  await second.quit();
  assert.match(second.stderr, /^tindrell: browser integration disabled: .+$/m);
  const { host } = startBrowser(t, first);
  assert.equal(await host.exchange(PING), PONG);

  await first.kill();
  assert.ok(existsSync(socketPath(first)));
  assert.equal(await host.exchange(PING), error("unavailable"));
  await second.start();
  assert.equal(await host.exchange(PING), PONG);
  await second.quit();
});

test("without a runtime folder the pipe lies in a private one, however long its name", async (t) => {
  const env = { XDG_RUNTIME_DIR: undefined, TINDRELL_IPC_DIR: "long".repeat(50) };
  const device = await startDevice(t, { env });
  assert.equal(await ping(t, device), PONG);
  assert.equal(statSync(join(device.home, ".local/state/tindrell-ipc")).mode & 0o777, 0o700);
});

test("a pipe that cannot be made only turns browser integration off", async (t) => {
  const device = await startDevice(t, { env: { XDG_RUNTIME_DIR: "/nonexistent" } });
  assert.match((await device.call("state")).ipc_error, /^Browser integration could not start: ./);
});

const NOBODY = { uid: 65534, gid: 65534, cwd: "/", stdio: ["ignore", "pipe", "inherit"] };
const asRoot = { skip: process.getuid() !== 0 && "only root can start another user's process" };

/** Takes file permissions out of the way, so that only the peer check is left. */
function openToAll(device, ...paths) {
  for (const path of [device.home, device.env.XDG_RUNTIME_DIR, ...paths]) chmodSync(path, 0o777);
}

test("the desktop program refuses another user's client", asRoot, async (t) => {
  const device = await startDevice(t);
  openToAll(device, socketPath(device));
  const script = `
import socket, sys
pipe = socket.socket(socket.AF_UNIX)
pipe.connect(sys.argv[1])
try:
    pipe.sendall(bytes.fromhex(sys.argv[2]))
    reply = b""
    while len(reply) < 4 or len(reply) < 4 + int.from_bytes(reply[:4], "little"):
        chunk = pipe.recv(99)
        if not chunk:
            break
        reply += chunk
    print(reply[4:].decode() or "closed")
except ConnectionError:
    print("closed")`;
  const args = ["-c", script, socketPath(device), frame(PING).toString("hex")];
  assert.equal(await text(spawn("/usr/bin/python3", args, NOBODY).stdout), "closed\n");
  assert.equal(await text(spawn("/usr/bin/python3", args).stdout), `${PONG}\n`);
});

test("the host tells another user's server nothing", asRoot, async (t) => {
  const device = new Device(t, { env: { USERNAME: "ann" } });
  openToAll(device);
  const script = `
import socket, sys
server = socket.create_server(sys.argv[1], family=socket.AF_UNIX)
print("ready", flush=True)
sys.exit(len(server.accept()[0].recv(99)))`;
  const path = join(device.env.XDG_RUNTIME_DIR, "tindrell-nmh-ann");
  const impostor = spawn("/usr/bin/python3", ["-c", script, path], NOBODY);
  t.after(() => impostor.kill());
  const bytesReceived = once(impostor, "exit");
  await once(impostor.stdout, "data");

  assert.equal(await ping(t, device), error("unavailable"));
  assert.deepEqual(await bytesReceived, [0, null]);
});
