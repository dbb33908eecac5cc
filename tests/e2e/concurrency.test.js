// Commands, sync, the bridge and auto-lock at once. Under ThreadSanitizer a race among them ends
// the program with a status that fails the test.

import assert from "node:assert/strict";
import { test } from "node:test";
import { pairedBrowser } from "../support/browser.js";
import { eventually } from "../support/eventually.js";
import { startAccount } from "../support/onboarding.js";

const origin = "https://shop.test";
const LOCKS = 4;
const TURNS_BETWEEN_LOCKS = 4;
const AUTOLOCK_TICK_MS = 5000;

/** The vault may lock under any call. Every other failure is a fault. */
function unlessLocked(error) {
  if (!error.answered || !/lock/i.test(error.message)) throw error;
}

test("no confirmed change is lost while everything runs together", async (t) => {
  const { server, first: device } = await startAccount(t, { fakeClock: true });
  const browser = await pairedBrowser(t, device);
  const itemId = await device.saveLogin({ title: "Shop", urls: [origin], password: "filled" });
  const confirmed = { passwords: new Map(), deleted: [], offers: [], tag: null };

  const activities = {
    async save(turn) {
      const id = await device.saveLogin({ title: `Saved ${turn}`, password: `password ${turn}` });
      confirmed.passwords.set(id, `password ${turn}`);
      await device.call("copy_secret", { id });
    },
    async delete() {
      const id = await device.saveLogin({ title: "Doomed" });
      await device.call("delete_item", { id });
      confirmed.deleted.push(id);
    },
    async edit(turn) {
      await device.call("set_tags", { id: itemId, tags: [`turn ${turn}`] });
      confirmed.tag = `turn ${turn}`;
      await Promise.all(["state", "list_items", "sync_status"].map((name) => device.call(name)));
    },
    sync: () => device.call("sync_now"),
    async bridge(turn) {
      const filled = await browser.request({ type: "fill", origin, itemId });
      if (filled.code === "locked") return;
      assert.equal(filled.password, "filled");
      await browser.request({ type: "save", origin, username: `user ${turn}`, password: "new" });
      for (const { id, username } of await device.call("pending_saves")) {
        await device.call("resolve_save", { id, accept: true });
        confirmed.offers.push(username);
      }
    },
  };

  let running = true;
  const turns = {};
  async function repeat([name, activity]) {
    for (turns[name] = 0; running; turns[name]++) {
      await activity(turns[name]).catch(unlessLocked);
      await eventually("an open vault", () => !running || !unlocking);
    }
  }

  let unlocking = false;
  async function letEachTakeTurns() {
    const before = { ...turns };
    const isDone = (name) => turns[name] >= before[name] + TURNS_BETWEEN_LOCKS;
    await eventually("every activity", () => !running || Object.keys(turns).every(isDone));
  }
  async function lockRepeatedly() {
    for (let count = 0; count < LOCKS && running; count++) {
      await letEachTakeTurns();
      await device.setSession({ idleMs: 0, locked: true });
      await device.passTime(AUTOLOCK_TICK_MS);
      await device.event("locked");
      unlocking = true;
      await device.setSession({ idleMs: 0, locked: false });
      await device.unlock();
      unlocking = false;
    }
  }
  const loops = [...Object.entries(activities).map(repeat), lockRepeatedly()];
  await Promise.all(loops.map((loop) => loop.finally(() => (running = false))));

  await device.restart();
  await device.unlock();
  assert.equal((await device.call("sync_now")).integrity_alarm, null);
  const items = await device.call("list_items");
  assert.ok(confirmed.passwords.size && confirmed.deleted.length && confirmed.offers.length);
  for (const [id, password] of confirmed.passwords) {
    assert.equal((await device.call("get_item", { id })).password, password);
  }
  assert.deepEqual(
    items.filter(({ id }) => confirmed.deleted.includes(id)),
    [],
  );
  const usernames = items.map(({ username }) => username);
  assert.deepEqual(
    confirmed.offers.filter((username) => !usernames.includes(username)),
    [],
  );
  assert.deepEqual((await device.call("get_item", { id: itemId })).tags, [confirmed.tag]);
  assert.deepEqual(
    items.filter(({ id }) => !(id in server.vault.items)),
    [],
  );
});
