import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { newAccount, startComputer, startServer } from "../support/onboarding.js";
import { INVITE_CODE, SETUP_CODE } from "../support/sync_server/index.js";

const BAD_EMAIL = "Enter your email address. You sign in with it on new devices.";

for (const [mode, options, setupCode] of [
  ["as a server's first", {}, ` ${SETUP_CODE}\n`],
  ["by invitation", { setupOpen: false, registration: "invite" }, INVITE_CODE],
  ["on an open server", { setupOpen: false, registration: "open" }, ""],
]) {
  test(`an account is created ${mode}`, async (t) => {
    const server = await startServer(t, options);
    const device = await startComputer(t, "Study");
    const account = newAccount(server, { setupCode, email: " ada@example.com " });
    assert.match(await device.call("create_account", account), /^T1-[0-9A-Z-]{32}$/);

    const emails = Object.values(server.state.accounts).map(({ email }) => email);
    assert.deepEqual(emails, ["ada@example.com"]);
    assert.ok(server.vault, "the first sync has run");
    const { logged_in, server_url, last_error } = await device.call("sync_status");
    assert.deepEqual([logged_in, server_url, last_error], [true, server.url, null]);
    assert.equal(
      await device.failure("create_account", newAccount(server, { email: "" })),
      "This computer already has a vault.",
    );

    await device.restart();
    await device.unlock();
  });
}

test("a refusal that can be foreseen comes before the vault is made", async (t) => {
  const server = await startServer(t);
  const device = await startComputer(t, "Study");
  const refusal = (changes) => device.failure("create_account", newAccount(server, changes));

  assert.equal(await refusal({ email: "ada@example" }), BAD_EMAIL);
  assert.equal(await refusal({ serverUrl: "http://example.com" }), "server URL must use https");
  assert.equal((await device.call("sync_status")).server_url, null);
  assert.deepEqual(server.requests, []);

  assert.equal(
    await refusal({ setupCode: "  " }),
    "Enter the server's setup code (QX_SETUP_CODE in its .env).",
  );
  assert.equal(
    await refusal({ masterPassword: "123456789" }),
    "master password must be at least 10 characters",
  );
  server.options.setupOpen = false;
  assert.equal(
    await refusal(),
    "This server already has an account. Choose “Use my phone” or “Paste setup code” instead.",
  );
  server.options.registration = "invite";
  assert.equal(
    await refusal({ setupCode: "" }),
    "Enter the invite code your server's admin sent you.",
  );

  assert.equal((await device.call("state")).has_account, false);
  assert.equal((await device.call("sync_status")).server_url, server.url);
});

test("a vault that the server refused is kept, and can be registered later", async (t) => {
  const server = await startServer(t);
  const device = await startComputer(t, "Study");
  assert.equal(
    await device.failure("create_account", newAccount(server, { setupCode: "wrong" })),
    "Your vault was created on this computer, but the server refused it: server error 403: " +
      "bad_setup_token: wrong setup code. Check the code in Settings → Sync and try again.",
  );
  await device.restart();
  await device.unlock();
  await device.saveLogin({ title: "Bank" });

  assert.equal(await device.call("server_setup_open"), true);
  assert.equal(await device.failure("register_server", { setupCode: "", email: "" }), BAD_EMAIL);
  await device.call("register_server", { setupCode: ` ${SETUP_CODE} `, email: "ada@example.com" });
  assert.equal(Object.keys(server.vault.items).length, 1);
  assert.equal(await device.call("server_setup_open"), false);

  await server.close();
  assert.match(await device.failure("server_setup_open"), /^Can't reach the server: /);
});

test("a failed first sync does not withhold the Secret Key", async (t) => {
  const server = await startServer(t);
  server.fail("GET /v1/vaults", { times: Infinity });
  const device = await startComputer(t, "Study");
  assert.match(await device.call("create_account", newAccount(server)), /^T1-/);
  assert.match((await device.call("sync_status")).last_error, /^server error 500/);
});

test("a computer whose device key is damaged contacts no server", async (t) => {
  const server = await startServer(t);
  const device = await startComputer(t, "Study");
  writeFileSync(join(device.dataDir, "device-key"), "damaged");
  await device.restart();
  for (const command of ["create_account", "join_start", "finish_setup"]) {
    assert.match(await device.failure(command, newAccount(server)), /^Sync is unavailable: /);
  }
  assert.deepEqual(server.requests, []);
});
