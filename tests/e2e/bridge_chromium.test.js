// A real browser: Chromium loads the test extension and starts tindrell_nmh from a manifest.

import { createHash } from "node:crypto";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { programPath } from "../support/headless.js";
import {
  browserHome,
  installExtension,
  pairsAndSignsIn,
  spawnBrowser,
} from "../support/real_browser.js";

/** Chromium derives an unpacked extension's origin from the folder that it lies in. */
function originOf(folder) {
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
  const home = browserHome("Chromium");
  const [profile, extension] = [join(home, "profile"), join(home, "extension")];
  installExtension(extension, site, "Chromium");
  const origin = originOf(extension);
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
  spawnBrowser(t, "chromium", args, env, home);
  return origin;
}

test("Chromium pairs with equal words and signs in with a filled password", (t) =>
  pairsAndSignsIn(t, "Chromium", startChromium));
