// A real browser: Firefox loads the test extension and starts tindrell_nmh from the manifest that
// the README tells a user to write. Firefox passes other arguments than Chromium does.

import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { programPath } from "../support/headless.js";
import {
  browserHome,
  installExtension,
  pairsAndSignsIn,
  spawnBrowser,
} from "../support/real_browser.js";

const ADD_ON_ID = "extension@tindrell.app";

/** Firefox grants a version 2 extension its host permissions when it is installed. */
function asFirefoxExtension(folder) {
  const chromium = JSON.parse(readFileSync(join(folder, "manifest.json"), "utf8"));
  const manifest = {
    ...chromium,
    manifest_version: 2,
    browser_specific_settings: { gecko: { id: ADD_ON_ID } },
    permissions: [...chromium.permissions, ...chromium.host_permissions],
    background: { scripts: [chromium.background.service_worker], type: "module" },
  };
  delete manifest.host_permissions;
  writeFileSync(join(folder, "manifest.json"), JSON.stringify(manifest));
}

// Lets an unsigned extension that lies in the profile run, and keeps Firefox off the network.
const PREFERENCES = {
  "xpinstall.signatures.required": false,
  "extensions.autoDisableScopes": 0,
  "extensions.enabledScopes": 15,
  "browser.shell.checkDefaultBrowser": false,
  "datareporting.policy.dataSubmissionEnabled": false,
  "network.proxy.type": 0,
  "app.update.enabled": false,
};

function startFirefox(t, env, site) {
  const home = browserHome("Firefox");
  const profile = join(home, "profile");
  const extension = join(profile, "extensions", ADD_ON_ID);
  installExtension(extension, site, "Firefox");
  asFirefoxExtension(extension);
  const preferences = Object.entries(PREFERENCES).map(
    ([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});`,
  );
  writeFileSync(join(profile, "user.js"), preferences.join("\n"));

  const hosts = join(home, ".mozilla", "native-messaging-hosts");
  mkdirSync(hosts, { recursive: true });
  const manifest = {
    name: "app.tindrell.nmh",
    description: "Tindrell native messaging host",
    path: programPath("tindrell_nmh"),
    type: "stdio",
    allowed_extensions: [ADD_ON_ID],
  };
  writeFileSync(join(hosts, "app.tindrell.nmh.json"), JSON.stringify(manifest));

  const args = ["--headless", "--no-remote", "--profile", profile, "about:blank"];
  spawnBrowser(t, "firefox-esr", args, { ...env, MOZ_HEADLESS: "1" }, home);
  return ADD_ON_ID;
}

test("Firefox pairs with equal words and signs in with a filled password", (t) =>
  pairsAndSignsIn(t, "Firefox", startFirefox));
