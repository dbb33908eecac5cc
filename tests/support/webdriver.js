// WebKitWebDriver, and the few calls of the WebDriver protocol we need.

import { once } from "node:events";
import { readFile } from "node:fs/promises";
import { createServer } from "node:net";
import { setTimeout as pause } from "node:timers/promises";
import { eventually, PATIENCE_MS } from "./eventually.js";
import { startGroup, terminate } from "./processes.js";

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
  // The program inherits the pipe, so it closes only once the program has gone too.
  const gone = once(driver.child.stderr, "close");

  // The web view's helper processes are left to end by themselves, as they store data on the way.
  async function stop() {
    const { pid } = driver;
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
    const inSession = (method, path, body) =>
      call(method, `${root}/session/${sessionId}${path}`, body);
    // Every lock shows the program's page in a new view, and the driver must follow it there.
    async function followPage() {
      for (const handle of await inSession("GET", "/window/handles")) {
        await inSession("POST", "/window", { handle });
        if ((await inSession("GET", "/url")).startsWith("tindrell:")) return;
      }
    }
    const send = (method, path, body) =>
      inSession(method, path, body).catch(async (error) => {
        if (!/no such window/.test(error.message)) throw error;
        await followPage();
        return inSession(method, path, body);
      });
    return { send, log: driver.log, stop };
  } catch (cause) {
    await stop();
    throw new Error(`${binary} did not start:\n${driver.log()}`, { cause });
  }
}
