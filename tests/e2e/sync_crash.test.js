// Kills the program while it saves and syncs. TINDRELL_KILL_ROUNDS sets how often.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomInt } from "node:crypto";
import { cpSync, rmSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { startAccount } from "../support/onboarding.js";

const ROUNDS = Number(process.env.TINDRELL_KILL_ROUNDS ?? 8);

/** On a copy, so that recovering from the crash is still left to the program. */
function integrityCheck(device) {
  const copy = join(device.home, "copy");
  rmSync(copy, { recursive: true, force: true });
  cpSync(device.dataDir, copy, { recursive: true });
  return String(execFileSync("sqlite3", [join(copy, "vault.sqlite"), "PRAGMA integrity_check"]));
}

/** Repeats `step` until the program is gone. An error that it answers fails the test. */
async function untilKilled(step) {
  try {
    for (;;) await step();
  } catch (error) {
    if (!error.message.match(/^the program (ended with SIGKILL|is not running)/)) throw error;
  }
}

test("a kill at any moment loses no confirmed save and raises no alarm", async (t) => {
  const { server, first } = await startAccount(t);
  /** By item id, the last version whose save was confirmed. It is kept in the item's one tag. */
  const confirmed = new Map();
  const save = async () => {
    if (confirmed.size === 0 || randomInt(8) === 0) {
      confirmed.set(await first.saveLogin({ tags: ["0"] }), 0);
    }
    const [id, version] = [...confirmed].at(-1 - randomInt(Math.min(confirmed.size, 5)));
    await first.call("set_tags", { id, tags: [String(version + 1)] });
    confirmed.set(id, version + 1);
  };

  for (let round = 0; round < ROUNDS; round++) {
    // The kill follows a random number of answers, while the other loop still waits for its own.
    let answersLeft = randomInt(1, 25);
    const killing = (step) => async () => {
      await step();
      if (--answersLeft === 0) first.kill();
    };
    await Promise.all([
      untilKilled(killing(save)),
      untilKilled(killing(() => first.call("sync_now"))),
    ]);
    assert.equal(integrityCheck(first), "ok\n");

    await first.start();
    await first.unlock();
    assert.equal((await first.call("sync_now")).integrity_alarm, null);
    const items = new Map((await first.call("list_items")).map((item) => [item.id, item]));
    for (const [id, version] of confirmed) {
      assert.ok(Number(items.get(id)?.tags[0]) >= version, `version ${version} of ${id} is lost`);
    }
    assert.deepEqual(Object.keys(server.vault.items).sort(), [...items.keys()].sort());
  }
});
