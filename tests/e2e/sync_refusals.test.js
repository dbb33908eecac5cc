// A sync server that lies in ways that no single answer gives away.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";
import { eventually } from "../support/eventually.js";
import { newAccount, startAccount, startComputer, startServer } from "../support/onboarding.js";

const ITEM_WRITE = "PUT /v1/vaults/*/items/*";
const MANIFEST_WRITE = "PUT /v1/vaults/*/manifest";
const REVISION_CONFLICT = "internal error: revision conflict";
const VERSION_CONFLICT = "internal error: version conflict";

const always = { times: Infinity };

function sql(device, query) {
  return String(execFileSync("sqlite3", [join(device.dataDir, "vault.sqlite"), query])).trim();
}

test("a deletion and an edit reach a server that serves every item anew at each sync", async (t) => {
  const { server, first } = await startAccount(t);
  const kept = await first.saveLogin({ title: "Kept" });
  const id = await first.saveLogin({ title: "Doomed" });
  await eventually(
    "the items on the server",
    () => server.vault.items[id] && server.vault.items[kept],
  );
  const vault = server.vault;
  const reserve = async (_, next) => {
    for (const record of Object.values(vault.items)) {
      if (!record.deleted) record.revision = ++vault.head_revision;
    }
    return next();
  };
  server.intercept("GET /v1/vaults", reserve, always);

  await first.call("delete_item", { id });
  await eventually("the deletion on the server", () => vault.items[id].deleted);
  const editsOfKept = () =>
    server.requestsTo(`PUT /v1/vaults/*/items/${kept}`).filter((r) => r.status === 200).length;
  const editsBefore = editsOfKept();
  await first.call("set_tags", { id: kept, tags: ["edited"] });
  await eventually("the edit on the server", () => editsOfKept() > editsBefore);
  assert.equal((await first.call("sync_now")).last_error, null);
  assert.ok(first.payloads("sync-status").every((status) => status.restored_items === 0));
  assert.deepEqual(
    (await first.call("list_items")).map(({ title, tags }) => [title, tags]),
    [["Kept", ["edited"]]],
  );
});

test("writes refused to the last attempt fail the sync, and the next one sends them", async (t) => {
  const { server, first } = await startAccount(t, { fakeClock: true });
  const refusal = server.fail(ITEM_WRITE, { status: 412, code: "revision_conflict", ...always });
  const id = await first.saveLogin({ password: "hunter2" });
  assert.equal(await first.failure("sync_now"), REVISION_CONFLICT);
  assert.equal((await first.call("sync_status")).last_error, REVISION_CONFLICT);
  assert.equal(server.vault.items[id], undefined);

  refusal.remove();
  server.fail(ITEM_WRITE, { status: 412, code: "revision_conflict" });
  assert.equal((await first.call("sync_now")).last_error, null);
  assert.equal(server.vault.items[id].revision, server.vault.head_revision);
});

test("an item that the server refuses every time holds back none of the others", async (t) => {
  const { server, first } = await startAccount(t, { fakeClock: true });
  const ids = [];
  for (const title of ["One", "Two", "Three"]) ids.push(await first.saveLogin({ title }));
  const [refused, ...others] = ids.sort();
  const writesOfRefused = `PUT /v1/vaults/*/items/${refused}`;
  const tooLarge = { status: 413, code: "too_large", message: "item too large", ...always };
  const refusal = server.fail(writesOfRefused, tooLarge);
  for (let run = 0; run < 2; run += 1) {
    const tries = server.requestsTo(writesOfRefused).length;
    assert.equal(await first.failure("sync_now"), "server error 413: too_large: item too large");
    assert.equal(server.requestsTo(writesOfRefused).length, tries + 1);
    assert.equal(server.vault.items[refused], undefined);
    assert.ok(others.every((id) => server.vault.items[id]));
  }

  refusal.remove();
  assert.equal((await first.call("sync_now")).last_error, null);
  assert.ok(server.vault.items[refused]);
  const titles = (await first.call("list_items")).map(({ title }) => title);
  assert.deepEqual(titles.sort(), ["One", "Three", "Two"]);
});

test("a manifest that the server will neither take nor show fails the sync", async (t) => {
  const server = await startServer(t);
  const first = await startComputer(t, "Study", { fakeClock: true });
  const refusal = server.fail(MANIFEST_WRITE, { status: 409, code: "version_conflict", ...always });
  await first.call("create_account", newAccount(server));
  const failed = await first.call("sync_status");
  assert.deepEqual([failed.last_error, failed.last_sync_at], [VERSION_CONFLICT, null]);
  assert.equal(server.vault.manifest, null);

  refusal.remove();
  assert.ok((await first.call("sync_now")).last_sync_at > 0);
  assert.equal(server.vault.manifest.version, 1);
});

test("a sync after a refused manifest signs what went out, with nothing left to push", async (t) => {
  const { server, first } = await startAccount(t, { fakeClock: true });
  const signed = server.vault.manifest.version;
  const refusal = server.fail(MANIFEST_WRITE, { status: 409, code: "version_conflict", ...always });
  const id = await first.saveLogin({ title: "Unsigned" });
  assert.equal(await first.failure("sync_now"), VERSION_CONFLICT);
  assert.ok(server.vault.items[id]);
  assert.equal(server.vault.manifest.version, signed);

  refusal.remove();
  assert.equal((await first.call("sync_now")).last_error, null);
  // The server takes only a manifest that signs the items it holds.
  assert.equal(server.vault.manifest.version, signed + 1);
});

test("a change page whose head revision is beyond the limit is refused", async (t) => {
  const { server, first } = await startAccount(t, { fakeClock: true });
  const page = '{"head_revision":18446744073709551615,"items":[],"more":false}';
  server.answer("GET /v1/vaults/*/changes", { body: page });
  assert.match(await first.failure("sync_now"), /head revision out of range/);

  const id = await first.saveLogin({ title: "Later" });
  assert.equal((await first.call("sync_now")).last_error, null);
  assert.ok(server.vault.items[id]);
});

test("a failed push does not put the same version twice into the history", async (t) => {
  const { server, first } = await startAccount(t, { fakeClock: true });
  const id = await first.saveLogin({ title: "Mail" });
  await first.call("sync_now");
  await first.call("set_tags", { id, tags: ["before"] });
  server.fail(ITEM_WRITE, { status: 500 });
  assert.match(await first.failure("sync_now"), /^server error 500/);
  await first.call("set_tags", { id, tags: ["after"] });
  assert.equal(sql(first, "SELECT count(*), count(DISTINCT payload) FROM history"), "2|2");
});

test("an item that a forged write answer has stopped fails every sync after", async (t) => {
  const { server, first } = await startAccount(t, { fakeClock: true });
  // The manifest then signs the forged revision, which this server would refuse.
  server.options.checkManifests = false;
  server.rewrite(ITEM_WRITE, (record) => void (record.revision = 1e15));
  const id = await first.saveLogin({ title: "Mail" });
  assert.equal((await first.call("sync_now")).last_error, null);

  await first.call("set_tags", { id, tags: ["edited"] });
  for (let run = 0; run < 2; run += 1) {
    assert.equal(await first.failure("sync_now"), REVISION_CONFLICT);
    assert.equal((await first.call("sync_status")).last_error, REVISION_CONFLICT);
  }
});
