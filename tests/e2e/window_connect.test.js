// A Connect in Settings → Sync that fails, in the real window: the server settings stay as they were.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { startServer } from "../support/onboarding.js";
import { SETUP_CODE, startSyncServer } from "../support/sync_server/index.js";
import { openVault } from "../support/window.js";

const EMAIL = "maya@example.com";
const pinOf = (byte) => `sha256/${Buffer.alloc(32, byte).toString("base64")}`;

/** The server as the program and its settings file have it. */
async function connection(app) {
  const { server_url, pins } = await app.invoke("sync_status");
  const saved = JSON.parse(readFileSync(join(app.env.TINDRELL_DATA_DIR, "sync.json"), "utf8"));
  return {
    status: { server_url, pins },
    saved: { server_url: saved.server_url, pins: saved.pins },
  };
}

/** Until the Sync section's facts name `server` as the server. */
function waitForShownServer(app, server) {
  return app.waitFor((server) => {
    const rows = document.querySelectorAll("[aria-label=Sync] .qx-row-text");
    const row = [...rows].find((each) => each.firstChild.textContent === "Server");
    return row?.lastChild.textContent === server;
  }, server);
}

/** Fills the form with `fields`, presses Connect, and waits for the form to tell `sentence`. */
async function connect(app, fields, sentence) {
  await app.fill(fields);
  await app.click("Connect");
  // The form's own line, which tells once the Connect is over: the status's banner may show the
  // same sentence earlier, while the tried server is still in place.
  await app.waitFor(
    (sentence) =>
      [...document.querySelectorAll("form .qx-error")].some((line) =>
        line.innerText.includes(sentence),
      ),
    sentence,
  );
  const { last_error } = await app.invoke("sync_status");
  assert.ok(
    !last_error?.includes(sentence),
    `the vault's sync is not said to fail with "${sentence}"`,
  );
}

/** That the program, sync.json and the page name `server` with `pins`, also after a restart. */
async function assertServer(app, server, pins, why) {
  const expected = { server_url: server, pins };
  for (const when of ["", ", after a restart"]) {
    if (when) {
      await app.restart();
      await app.unlock();
      await app.click("Settings");
    }
    assert.deepEqual(await connection(app), { status: expected, saved: expected }, why + when);
    await waitForShownServer(app, server ?? "—");
  }
}

/** Connects that fail for a reason of the server tried, never of the vault. */
async function failingConnects(t) {
  const gone = await startSyncServer();
  await gone.close();
  const refusing = await startServer(t);
  const stranger = await startServer(t, { setupOpen: false });
  const server = (url, pins = "") => ({ "Your Tindrell server": url, "Certificate pins": pins });
  return [
    [
      "a server that cannot be reached",
      { ...server(gone.url, pinOf(9)), Email: EMAIL, "Invite or setup code": SETUP_CODE },
      "Can't reach the server: ",
    ],
    [
      "a server that refuses the code",
      { ...server(refusing.url), Email: EMAIL, "Invite or setup code": "not the code" },
      "server error 403: bad_setup_token: wrong setup code",
    ],
    [
      "a server that holds no account of the vault",
      { ...server(stranger.url), Email: "", "Invite or setup code": "" },
      "Wrong master password or Secret Key.",
    ],
  ];
}

test("a Connect that fails leaves the vault without a server, also after a restart", async (t) => {
  const server = await startServer(t);
  const app = await openVault(t, { items: [{ title: "Mail" }] });

  await app.click("Settings");
  await connect(
    app,
    { "Your Tindrell server": server.url, Email: EMAIL },
    "This server has no account yet: enter its setup code to register this vault.",
  );
  await assertServer(app, null, [], "no setup code for a new server");
  for (const [failure, fields, sentence] of await failingConnects(t)) {
    await connect(app, fields, sentence);
    await assertServer(app, null, [], failure);
  }
  await app.waitForPill("Not syncing");
  assert.deepEqual(server.state.accounts, {}, "no account was made");
});

test("a Connect that fails keeps the server of a synced device and of a removed one", async (t) => {
  const server = await startServer(t);
  const pins = [pinOf(7)];
  const app = await openVault(t, { items: [{ title: "Mail" }], windowManager: true });
  const toServer = { "Your Tindrell server": server.url, "Certificate pins": pins[0] };

  // The account is made on the server before the sign-in, which fails: the server stays.
  const login = server.fail("POST /v1/auth/login/start", { status: 503, times: Infinity });
  await app.click("Settings");
  await connect(
    app,
    { ...toServer, Email: EMAIL, "Invite or setup code": SETUP_CODE },
    "server error 503",
  );
  assert.equal(Object.keys(server.state.accounts).length, 1, "the account was made");
  await assertServer(app, server.url, pins, "a registration whose sign-in failed");
  // The sync that the unlock started has failed: none but the Connect below signs in.
  await app.waitForPill("Offline");

  login.remove();
  await app.fill({ ...toServer, Email: "" });
  await app.click("Connect");
  await app.waitForPill("Synced");
  assert.equal(Object.keys(server.vault.items).length, 1);

  let logins;
  const states = {
    // A device that is signed in has no connect form: this one lost its session, and the server
    // lets it in no more.
    "a synced device": async () => {
      logins = server.fail("POST /v1/auth/login/start", { status: 503, times: Infinity });
      // Locked, the program has no session in memory that a sync could write back.
      await app.restart();
      const vault = join(app.env.TINDRELL_DATA_DIR, "vault.sqlite");
      const forget = "DELETE FROM meta WHERE key = 'session'";
      execFileSync("sqlite3", ["-cmd", ".timeout 60000", vault, forget]);
      await app.unlock();
      await app.click("Settings");
      await app.waitForPill("Offline");
    },
    "a removed device": async () => {
      logins.remove();
      server.revoke(Object.keys(server.state.devices)[0]);
      await app.click("Sync now");
      await app.waitForText("This device was removed from your account.");
    },
  };
  for (const [state, reach] of Object.entries(states)) {
    await reach();
    for (const [failure, fields, sentence] of await failingConnects(t)) {
      await connect(app, fields, sentence);
      await assertServer(app, server.url, pins, `${state}, ${failure}`);
    }
  }
});

test("a Connect cut short by a lock or a quit keeps the server, and one that synced stays", async (t) => {
  const server = await startServer(t);
  const pins = [pinOf(7)];
  const app = await openVault(t, { items: [{ title: "Mail" }] });
  await app.click("Settings");
  await app.fill({
    "Your Tindrell server": server.url,
    "Certificate pins": pins[0],
    Email: EMAIL,
    "Invite or setup code": SETUP_CODE,
  });
  await app.click("Connect");
  await app.waitForPill("Synced");
  const gone = await startSyncServer();
  await gone.close();

  // Either ends the page, and with it the Connect that it had begun.
  const ends = { "a lock": () => app.lock(), "a quit": () => app.restart() };
  for (const [end, cut] of Object.entries(ends)) {
    await app.invoke("configure_server", { serverUrl: gone.url, pins: pinOf(9) });
    await cut();
    await app.unlock();
    await app.click("Settings");
    await assertServer(app, server.url, pins, `a Connect cut short by ${end}`);
  }

  // Settings that have synced are the device's, whatever locks later.
  await app.invoke("configure_server", { serverUrl: server.url, pins: pinOf(8) });
  await app.invoke("sync_now");
  await app.lock();
  await app.unlock();
  await app.click("Settings");
  await assertServer(app, server.url, [pinOf(8)], "a Connect that synced, then a lock");
});
