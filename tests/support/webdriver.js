// A virtual display, WebKitWebDriver on it, and the few calls of the WebDriver protocol we need.

import { spawn } from "node:child_process";
import { once } from "node:events";
import { readFile } from "node:fs/promises";
import { createServer } from "node:net";
import { setTimeout as pause } from "node:timers/promises";

const PATIENCE_MS = 60_000;
const POLL_MS = 25;

/** Asks `probe` until it answers something truthy, and returns that. A throw counts as "not yet". */
export async function eventually(what, probe, patienceMs = PATIENCE_MS) {
  const deadline = Date.now() + patienceMs;
  for (;;) {
    let cause;
    try {
      const result = await probe();
      if (result) return result;
    } catch (error) {
      cause = error;
    }
    if (Date.now() > deadline) throw new Error(`Gave up waiting for ${what}`, { cause });
    await pause(POLL_MS);
  }
}

function terminate(pid) {
  try {
    process.kill(pid, "SIGTERM");
  } catch {
    // It has ended already.
  }
}

/** Starts a process in a group of its own, so that `stop` also ends whatever it has started. */
export function startGroup(program, args, options) {
  const child = spawn(program, args, { ...options, detached: true });
  const ended = once(child, "exit");

  const terminateGroup = () => terminate(-child.pid);
  process.once("exit", terminateGroup);

  async function stop() {
    process.off("exit", terminateGroup);
    terminateGroup();
    await ended;
  }

  return { child, ended, stop };
}

/** Starts an X server on a free display number. Returns its `name`, for DISPLAY, and `stop`. */
export async function startDisplay(moreArgs = []) {
  const args = ["-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset"];
  const stdio = ["ignore", "pipe", "ignore"];
  const { child, ended, stop } = startGroup("Xvfb", [...args, ...moreArgs], { stdio });
  const failed = ended.then(() => Promise.reject(new Error("Xvfb did not start")));
  const [number] = await Promise.race([once(child.stdout, "data"), failed]);
  return { name: `:${parseInt(number)}`, stop };
}

async function freePort() {
  const server = createServer().listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address();
  await once(server.close(), "close");
  return port;
}

async function call(method, url, body) {
  const signal = AbortSignal.timeout(PATIENCE_MS);
  const response = await fetch(url, { method, body: body && JSON.stringify(body), signal });
  const { value } = await response.json();
  if (!response.ok) throw new Error(`WebDriver: ${value.error}: ${value.message}`);
  return value;
}

/**
 * Runs `binary` under WebKitWebDriver with exactly the environment `env`. Returns `send`, which
 * takes a method, a path within the session and a body; `log`, the standard error so far; and `stop`.
 */
export async function startSession(binary, env) {
  const port = await freePort();
  const stdio = ["ignore", "ignore", "pipe"];
  const driver = startGroup("WebKitWebDriver", [`--port=${port}`], { env, stdio });
  let log = "";
  driver.child.stderr.on("data", (chunk) => (log += chunk));
  // The program inherits the pipe, so it closes only once the program has gone too.
  const gone = once(driver.child.stderr, "close");

  // The web view's helper processes are left to end by themselves, as they store data on the way.
  async function stop() {
    const { pid } = driver.child;
    const programs = await readFile(`/proc/${pid}/task/${pid}/children`, "utf8").catch(() => "");
    for (const program of programs.match(/\d+/g) ?? []) terminate(Number(program));
    driver.child.kill();
    await Promise.race([gone, pause(PATIENCE_MS, null, { ref: false })]);
    await driver.stop();
  }

  try {
    const root = `http://127.0.0.1:${port}`;
    await eventually("WebKitWebDriver", () => call("GET", `${root}/status`));
    const alwaysMatch = { "webkitgtk:browserOptions": { binary, args: [] } };
    const { sessionId } = await call("POST", `${root}/session`, { capabilities: { alwaysMatch } });
    const send = (method, path, body) => call(method, `${root}/session/${sessionId}${path}`, body);
    return { send, log: () => log, stop };
  } catch (cause) {
    await stop();
    throw new Error(`${binary} did not start:\n${log}`, { cause });
  }
}
