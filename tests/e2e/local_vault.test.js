// A vault made on this computer only, after a way of setting up that had stored a server was left.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { PASSWORD } from "../support/headless.js";
import { codeIn, finishSetup, startAccount, startComputer } from "../support/onboarding.js";
import { drawnPage, pdfOf } from "../support/pictures.js";

const NO_SERVER = "No sync server is set up yet.";

/** Each setup tab as a user leaves it once it has stored the account's server, if only in the vault. */
const LEFT_HALF_WAY = {
  "Use my phone, then Cancel": async (computer, { server }) => {
    await computer.call("join_start", { serverUrl: server.url });
    await computer.call("join_cancel");
    assert.equal((await computer.call("sync_status")).server_url, server.url);
  },
  "Use my phone, left showing the QR code": async (computer, { server }) => {
    await computer.call("join_start", { serverUrl: server.url });
  },
  "Emergency Kit, waiting for approval": async (computer, { first, server }) => {
    await computer.call("setup_from_file", pdfOf([drawnPage(await first.call("kit_qr"))]));
    assert.equal(await finishSetup(computer), "pending_approval");
    assert.equal((await computer.call("sync_status")).server_url, server.url);
  },
  "Paste setup code, with a wrong master password": async (computer, { first }) => {
    await computer.call("setup_from_text", { text: codeIn(await first.call("kit_qr")) });
    assert.equal(
      await computer.failure("finish_setup", { masterPassword: "not the password" }),
      "Wrong master password or Secret Key.",
    );
  },
};

async function assertNoServer(computer) {
  const { server_url, pins, pending_approval } = await computer.call("sync_status");
  assert.deepEqual(
    { server_url, pins, pending_approval },
    {
      server_url: null,
      pins: [],
      pending_approval: false,
    },
  );
  // The Emergency Kit on the Secret Key screen would name the server.
  assert.equal(await computer.failure("kit_qr"), NO_SERVER);
}

for (const [tab, leave] of Object.entries(LEFT_HALF_WAY)) {
  test(`a vault made with sync off after "${tab}" has no server`, async (t) => {
    const account = await startAccount(t);
    const computer = await startComputer(t, "Laptop");
    await leave(computer, account);

    await computer.createVault();
    await assertNoServer(computer);
    const asked = account.server.requests.length;
    assert.equal(await computer.failure("sync_now"), NO_SERVER);
    assert.equal(account.server.requests.length, asked, "nothing went to the server");
    assert.equal(
      await computer.failure("finish_setup", { masterPassword: PASSWORD }),
      "Scan or paste a setup code first.",
    );
    assert.equal(await computer.failure("join_poll"), "no join in progress");

    await computer.restart();
    await computer.unlock();
    await assertNoServer(computer);
    const saved = JSON.parse(readFileSync(join(computer.dataDir, "sync.json"), "utf8"));
    assert.equal(saved.server_url, null);
  });
}
