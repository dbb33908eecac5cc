// A real browser with the test extension, pairing with the headless program and signing in to a
// local page with the password that it fills. Each browser's test says how to start that browser.
//
//   test("...", (t) => pairsAndSignsIn(t, "Chromium", (t, env, site) => startChromium(...)));
//
// The start function copies the extension with `installExtension`, registers tindrell_nmh, starts
// the browser with `spawnBrowser` and returns the caller that tindrell_nmh will report.

import assert from "node:assert/strict";
import { cpSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { once } from "node:events";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { text } from "node:stream/consumers";
import { fileURLToPath } from "node:url";

import { WORD_TABLE } from "./browser.js";
import { eventually } from "./eventually.js";
import { startDevice } from "./headless.js";
import { startGroup } from "./processes.js";

const SIGN_IN_PAGE = `<!doctype html><form method="post" action="/session">
  <input name="username"><input name="password" type="password"></form>`;

/** Serves the sign-in page. `posted(path)` waits for what the browser sends there. */
async function startSite(t, name) {
  const posts = new Map();
  const server = createServer(async (request, response) => {
    if (request.method === "POST") posts.set(request.url, await text(request));
    response.setHeader("content-type", "text/html; charset=utf-8");
    response.end(request.url === "/sign-in" ? SIGN_IN_PAGE : "");
  });
  await once(server.listen(0, "127.0.0.1"), "listening");
  t.after(() => server.close());
  async function posted(path) {
    await eventually(`${name} to post to ${path}`, () => posts.has(path) || posts.has("/failure"));
    assert.equal(posts.get("/failure"), undefined);
    return posts.get(path);
  }
  return { site: `http://127.0.0.1:${server.address().port}`, posted };
}

/** A new folder to be the browser's home. */
export function browserHome(name) {
  return realpathSync(mkdtempSync(join(tmpdir(), `${name.toLowerCase()}-`)));
}

/** Starts the browser in a process group of its own, ended and its home removed after the test. */
export function spawnBrowser(t, command, args, env, home) {
  const browser = startGroup(command, args, { env: { ...env, HOME: home }, stdio: "ignore" });
  t.after(async () => {
    await browser.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  });
}

/** Copies the test extension into `folder`, set to use `site` and to call itself `name`. */
export function installExtension(folder, site, name) {
  cpSync(fileURLToPath(new URL("extension", import.meta.url)), folder, { recursive: true });
  const settings = JSON.stringify({ site, name, wordTable: WORD_TABLE });
  writeFileSync(
    join(folder, "settings.js"),
    `export const { site, name, wordTable } = ${settings};`,
  );
}

/** `start(t, env, site)` starts the browser and returns the extension's caller. */
export async function pairsAndSignsIn(t, name, start) {
  const { site, posted } = await startSite(t, name);
  const device = await startDevice(t);
  await device.createVault();
  const login = { username: "ann", password: "pässword & more" };
  await device.saveLogin({ urls: [site], ...login });
  const caller = await start(t, device.env, site);

  const words = JSON.parse(await posted("/words"));
  const { id, ...request } = await device.call("pending_pairing");
  assert.deepEqual(request, { name, caller, words });
  await device.call("resolve_pairing", { id, accept: true });

  assert.deepEqual(Object.fromEntries(new URLSearchParams(await posted("/session"))), login);
}
