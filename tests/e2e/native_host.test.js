// tindrell_nmh alone, against a scripted desktop program.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { once } from "node:events";
import { createServer } from "node:net";
import { join } from "node:path";
import { test } from "node:test";

import { frame, frameReader, Host, MAX_FRAME } from "../support/browser.js";
import { Device, programPath } from "../support/headless.js";

const UNAVAILABLE = '{"code":"unavailable","t":"error"}';
const OK = '{"t":"ok"}';

const environment = (t, env) => new Device(t, { env: { USERNAME: "ann", ...env } }).env;

/** Answers as `answer(text, socket)` says, and keeps every frame that it gets. */
async function scriptedDesktop(t, env, answer, suffix = "ann") {
  const received = [];
  const server = createServer(async (socket) => {
    const read = frameReader(socket);
    for (let text; (text = await read()) !== null;) {
      received.push(text);
      const reply = answer(text, socket);
      if (typeof reply === "string") socket.write(frame(reply));
    }
  });
  await once(server.listen(join(env.XDG_RUNTIME_DIR, `tindrell-nmh-${suffix}`)), "listening");
  t.after(() => server.close());
  return received;
}

const echo = (text) => (text.includes("nmh_hello") ? OK : text);

test("announces the caller that the browser's arguments name", async (t) => {
  const env = environment(t);
  const received = await scriptedDesktop(t, env, echo);
  for (const [args, caller] of [
    [["chrome-extension://abc/", "--parent-window=0"], "chrome-extension://abc/"],
    [["chrome-extension://", "id"], "chrome-extension://"],
    [["/manifest.json", 'add-on "id"'], 'add-on "id"'],
    [["/manifest.json", "--option"], ""],
    [["/manifest.json"], ""],
    [[], ""],
  ]) {
    await new Host(t, { env, args }).exchange("{}");
    assert.deepEqual(received.splice(0), [JSON.stringify({ caller, t: "nmh_hello" }), "{}"]);
  }
});

test("finds the pipe by the suffix rule", async (t) => {
  for (const [variables, suffix] of [
    [{ TINDRELL_IPC_DIR: "a b.c" }, "a_b_c"],
    [{ TINDRELL_IPC_DIR: "../é1😀" }, "____1_"],
    [{ TINDRELL_IPC_DIR: "" }, "ann"],
    [{ USERNAME: "" }, ""],
  ]) {
    const env = environment(t, variables);
    await scriptedDesktop(t, env, echo, suffix);
    assert.equal(await new Host(t, { env }).exchange("there?"), "there?", suffix);
  }
});

test("relays any body unchanged, from empty to the limit", async (t) => {
  const env = environment(t);
  await scriptedDesktop(t, env, echo);
  const host = new Host(t, { env });
  for (const body of ["", "not JSON\r\n\0", "x".repeat(MAX_FRAME)]) {
    assert.equal(await host.exchange(body), body);
  }
});

test("answers unavailable whenever the desktop fails, and tries afresh each time", async (t) => {
  const env = environment(t);
  const host = new Host(t, { env });
  assert.equal(await host.exchange("too early"), UNAVAILABLE);

  const badHellos = ['{"t":"error"}', '["ok"]', `${OK} x`, '{"t":1}', ""];
  const faults = {
    "hang up": (socket) => socket.destroy(),
    "cut off": (socket) => socket.end(frame("ab", 3)),
    oversized: (socket) => socket.write(frame("", MAX_FRAME + 1)),
  };
  const received = await scriptedDesktop(t, env, (text, socket) => {
    return badHellos.shift() ?? faults[text]?.(socket) ?? echo(text);
  });
  while (badHellos.length > 0) assert.equal(await host.exchange("never sent"), UNAVAILABLE);
  for (const fault of Object.keys(faults)) {
    assert.equal(await host.exchange(fault), UNAVAILABLE);
    assert.equal(await host.exchange("again"), "again");
  }

  const relayed = received.filter((text) => !text.includes("nmh_hello"));
  assert.deepEqual(relayed, ["hang up", "again", "cut off", "again", "oversized", "again"]);
  assert.equal(await host.close(), 0);
  assert.equal(host.stderr, "");
});

test("ends quietly with its input, and loudly on a broken frame", async (t) => {
  for (const [input, status, stderr] of [
    ["", 0, ""],
    ["\x01\0\0", 0, ""],
    [frame("", MAX_FRAME + 1), 1, "Error: frame too large\n"],
    [frame("ab", 3), 1, "Error: the stream ended inside a frame\n"],
  ]) {
    const host = new Host(t, { env: environment(t) });
    assert.deepEqual([await host.close(input), host.stderr], [status, stderr]);
  }
});

test("reports a browser that has gone instead of dying by a signal", async (t) => {
  const host = new Host(t, { env: environment(t) });
  await once(host.process.stdout.destroy(), "close");
  assert.equal(await host.close(frame("{}")), 1);
  assert.match(host.stderr, /^Error: .+\n$/);
});

test("links no GUI, database or network library", () => {
  const libraries = execFileSync("ldd", [programPath("tindrell_nmh")], { encoding: "utf8" });
  assert.doesNotMatch(libraries, /gtk|glib|webkit|X11|sqlite|curl|ssl|icu/);
});
