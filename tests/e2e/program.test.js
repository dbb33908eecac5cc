// The program as a process: how it starts and ends, and the headless host's protocol.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { Device, programPath, startDevice } from "../support/headless.js";

test("a vault lives in a private folder, and survives quitting and being killed", async (t) => {
  const device = await startDevice(t, { env: { TINDRELL_DATA_DIR: undefined } });
  const secretKey = await device.createVault();
  const folder = join(device.home, ".local/share/app.tindrell.desktop");
  assert.equal(statSync(folder).mode & 0o777, 0o700);
  assert.ok(!readFileSync(join(folder, "secret-key")).includes(secretKey));

  for (const [signal, status] of [
    ["SIGTERM", 0],
    ["SIGKILL", "SIGKILL"],
  ]) {
    const id = await device.saveLogin({ password: signal });
    await device.call("copy_secret", { id });
    assert.equal(await device.kill(signal), status);
    await device.start();
    await device.unlock();
    assert.equal((await device.call("get_item", { id })).password, signal);
  }
  await device.clickTray("Quit");
  assert.equal(await device.exited, 0);
});

test("what cannot be opened ends the start and is left as it was", async (t) => {
  const device = new Device(t);
  const vault = join(device.dataDir, "vault.sqlite");
  const damage = "not a database ".repeat(500);
  mkdirSync(device.dataDir);
  writeFileSync(vault, damage);
  await assert.rejects(
    device.start(),
    /ended with 1: tindrell: cannot open the vault .*vault.sqlite: ./,
  );
  assert.equal(readFileSync(vault, "utf8"), damage);
  assert.ok(!existsSync(join(device.dataDir, "device-id")));

  device.env.TINDRELL_DATA_DIR = join(vault, "below a file");
  await assert.rejects(device.start(), /ended with 1: tindrell: cannot create the data folder /);
});

test("every line gets one answer, also a bad one and one still at work when the input ends", (t) => {
  const lines = [
    '{"args":{"minutes":7},"cmd":"set_idle_minutes","id":"first"}',
    "",
    "not json",
    '{"id":3,"cmd":"touch","body":"***"}',
    '{"id":4,"cmd":"touch","args":null}',
    '{"id":5,"cmd":"create_local_account","args":{"masterPassword":"long enough"}}',
  ];
  const { env } = new Device(t);
  const run = spawnSync(programPath("tindrell_headless"), { env, input: lines.join("\n") });
  assert.equal(run.status, 0);
  const answers = String(run.stdout).trim().split("\n").map(JSON.parse);
  assert.deepEqual(
    answers.filter((each) => !each.event).map((each) => [each.id, "ok" in each]),
    [
      ["first", true],
      [null, false],
      [3, false],
      [4, true],
      [5, true],
    ],
  );
});
