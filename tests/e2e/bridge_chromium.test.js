// A real browser: Chromium loads the test extension and starts tindrell_nmh from a manifest.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { once } from "node:events";
import { cpSync, mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { text } from "node:stream/consumers";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { WORD_TABLE } from "../support/browser.js";
import { eventually } from "../support/eventually.js";
import { programPath, startDevice } from "../support/headless.js";

const SIGN_IN_PAGE = `<!doctype html><form method="post" action="/session">
  <input name="username"><input name="password" type="password"></form>`;

/** Serves the sign-in page. `posted(path)` waits for what the browser sends there. */
async function startSite(t) {
  const posts = new Map();
  const server = createServer(async (request, response) => {
    if (request.method === "POST") posts.set(request.url, await text(request));
    response.setHeader("content-type", "text/html; charset=utf-8");
    response.end(request.url === "/sign-in" ? SIGN_IN_PAGE : "");
  });
  await once(server.listen(0, "127.0.0.1"), "listening");
  t.after(() => server.close());
  async function posted(path) {
    await eventually(`Chromium to post to ${path}`, () => posts.has(path) || posts.has("/failure"));
    assert.equal(posts.get("/failure"), undefined);
    return posts.get(path);
  }
  return { site: `http://127.0.0.1:${server.address().port}`, posted };
}

/** Returns the extension's origin, which Chromium derives from the folder that it lies in. */
function installExtension(folder, site) {
  cpSync(fileURLToPath(new URL("../support/extension", import.meta.url)), folder, {
    recursive: true,
  });
  const settings = JSON.stringify({ site, wordTable: WORD_TABLE });
  writeFileSync(join(folder, "settings.js"), `export const { site, wordTable } = ${settings};`);
  const digits = createHash("sha256").update(folder).digest("hex").slice(0, 32);
  const id = digits.replace(/./g, (digit) => "abcdefghijklmnop"[parseInt(digit, 16)]);
  return `chrome-extension://${id}/`;
}

function registerHost(profile, origin) {
  const name = "app.tindrell.nmh";
  const path = programPath("tindrell_nmh");
  const manifest = { name, description: name, path, type: "stdio", allowed_origins: [origin] };
  mkdirSync(join(profile, "NativeMessagingHosts"), { recursive: true });
  writeFileSync(join(profile, "NativeMessagingHosts", `${name}.json`), JSON.stringify(manifest));
}

function startChromium(t, env, site) {
  const home = realpathSync(mkdtempSync(join(tmpdir(), "chromium-")));
  const [profile, extension] = [join(home, "profile"), join(home, "extension")];
  const origin = installExtension(extension, site);
  registerHost(profile, origin);
  const args = [
    "--headless=new",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-dev-shm-usage",
    "--disable-background-networking",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    "--password-store=basic",
    `--user-data-dir=${profile}`,
    `--load-extension=${extension}`,
  ];
  const options = { env: { ...env, HOME: home }, stdio: "ignore", detached: true };
  const chromium = spawn("chromium", args, options);
  const exited = once(chromium, "exit");
  t.after(async () => {
    process.kill(-chromium.pid, "SIGKILL");
    await exited;
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  });
  return origin;
}

test("Chromium pairs with equal words and signs in with a filled password", async (t) => {
  const { site, posted } = await startSite(t);
  const device = await startDevice(t);
  await device.createVault();
  const login = { username: "ann", password: "pässword & more" };
  await device.saveLogin({ urls: [site], ...login });
  const origin = startChromium(t, device.env, site);

  const words = JSON.parse(await posted("/words"));
  const { id, ...request } = await device.call("pending_pairing");
  assert.deepEqual(request, { name: "Chromium", caller: origin, words });
  await device.call("resolve_pairing", { id, accept: true });

  assert.deepEqual(Object.fromEntries(new URLSearchParams(await posted("/session"))), login);
});
