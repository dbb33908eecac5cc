// WebKitWebDriver, and the few calls of the WebDriver protocol we need.

import { once } from "node:events";
import { setTimeout as pause } from "node:timers/promises";
import { eventually, PATIENCE_MS } from "./eventually.js";
import { reservePort } from "./ports.js";
import { startGroup } from "./processes.js";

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
  // The driver would pick the program's inspector port itself, as one found free and bound later.
  const ports = [await reservePort(), await reservePort()];
  const [port, inspector] = ports.map((each) => each.port);
  const target = `127.0.0.1:${inspector}`;
  const stdio = ["ignore", "ignore", "pipe"];
  const driver = startGroup("WebKitWebDriver", [`--port=${port}`, `--target=${target}`], {
    env,
    stdio,
  });
  const program = startGroup(binary, [], {
    env: { ...env, WEBKIT_INSPECTOR_SERVER: target },
    stdio,
  });
  // The web view's helper processes inherit the pipe, so it closes only once they have gone too.
  const gone = once(program.child.stderr, "close");
  const log = () => program.log() + driver.log();

  // The helper processes are left to end by themselves, as they store data on the way.
  async function stop() {
    program.child.kill();
    await Promise.race([gone, pause(PATIENCE_MS, null, { ref: false })]);
    await program.stop();
    await driver.stop();
    for (const each of ports) each.release();
  }

  try {
    const root = `http://127.0.0.1:${port}`;
    await eventually("WebKitWebDriver", () => call("GET", `${root}/status`));
    const alwaysMatch = { "webkitgtk:browserOptions": { binary, args: [] } };
    const ended = program.ended.then(() => Promise.reject(new Error("the program ended")));
    const started = call("POST", `${root}/session`, { capabilities: { alwaysMatch } });
    for (const each of [started, ended]) each.catch(() => {});
    const { sessionId } = await Promise.race([started, ended]);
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
    return { send, log, stop };
  } catch (cause) {
    await stop();
    throw new Error(`${binary} did not start:\n${log()}`, { cause });
  }
}
