import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync } from "node:fs";
import { chmodSync, readlinkSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { eventually } from "../support/eventually.js";
import { programPath, startDevice } from "../support/headless.js";
import { startUpdateServer } from "../support/update_server.js";

const CHECK_FAILED = "Couldn't check for updates: ";
const INSTALL_FAILED = "The update couldn't be installed: ";
const DAY_MS = 24 * 60 * 60 * 1000;

function temporaryFolder(t) {
  const folder = mkdtempSync(join(tmpdir(), "tindrell installed-"));
  t.after(() => rmSync(folder, { recursive: true }));
  return folder;
}

/** A copy of the program in a folder of its own, so that an installer can do no harm. */
async function startInstalled(t, server, launcher = []) {
  const folder = temporaryFolder(t);
  const copy = join(folder, "tindrell_desktop");
  copyFileSync(programPath("tindrell_headless"), copy);
  writeFileSync(join(folder, "tindrell_nmh"), "old nmh");
  const [program, ...args] = [...launcher, copy];
  return Object.assign(await startDevice(t, { program, args, env: server.env }), { folder });
}

/** Stands for a new version: notes that it ran, and is the real program under that version. */
function newProgram(version) {
  return `#!/bin/sh
TINDRELL_TEST_VERSION=${version} "${programPath("tindrell_headless")}"
echo $? >"$HOME/new-program-ended"
`;
}

function release(server, version, options) {
  return server.release(version, { desktop: newProgram(version), ...options });
}

/** Everything that the device has on disk, with or without a name. */
function filesOf(device) {
  const descriptors = `/proc/${device.pid}/fd`;
  const target = (fd) =>
    existsSync(join(descriptors, fd)) ? readlinkSync(join(descriptors, fd)) : "";
  const nameless = readdirSync(descriptors)
    .map(target)
    .filter((path) => path.endsWith("(deleted)"));
  return [device.home, device.dataDir, device.folder]
    .map((each) => readdirSync(each))
    .concat(nameless);
}

test("a whole update replaces both programs, and the new one opens the vault", async (t) => {
  const server = await startUpdateServer(t);
  const nmh = randomBytes(300_000);
  const notes = 'Mends "quotes"\nand more';
  server.published = release(server, "10.0.0", { nmh, notes });
  const device = await startInstalled(t, server);
  await device.createVault();
  const id = await device.saveLogin({ password: "kept" });

  const status = await device.call("check_update");
  assert.deepEqual([status.available, status.notes, status.last_error], ["10.0.0", notes, null]);
  assert.deepEqual(await device.event("update-available"), status);
  await device.call("install_update");
  assert.equal(await device.exited, 0);

  const size = server.published.bytes.length;
  const progress = device.payloads("update-progress");
  assert.ok(progress.length > 1);
  assert.ok(
    progress.every(([done, total], i) => total === size && done > (progress[i - 1]?.[0] ?? 0)),
  );
  assert.deepEqual(progress.at(-1), [size, size]);
  assert.deepEqual(device.payloads("locked"), []);
  assert.equal(readFileSync(join(device.home, "new-program-ended"), "utf8"), "0\n");
  assert.deepEqual(readdirSync(device.folder).sort(), ["tindrell_desktop", "tindrell_nmh"]);
  assert.ok(readFileSync(join(device.folder, "tindrell_nmh")).equals(nmh));

  await device.start();
  await device.unlock();
  assert.equal((await device.call("get_item", { id })).password, "kept");
  const after = await device.call("check_update");
  assert.deepEqual([after.current, after.available], ["10.0.0", null]);
});

test("an update that is not exactly right runs nothing and leaves nothing", async (t) => {
  const server = await startUpdateServer(t);
  server.makeKey("stranger");
  const device = await startInstalled(t, server);
  await device.createVault();
  const before = filesOf(device);

  const editSignature = ({ entry }, edit) => {
    entry.signature = btoa(edit(atob(entry.signature).split("\n")).join("\n"));
  };
  const cases = {
    "an error status": [(it) => (it.bytes = null), "the server answered with status 404"],
    "a cut-off download": [
      (it, { bytes } = it) => {
        it.bytes = (response) => {
          response.writeHead(200, { "content-length": bytes.length });
          response.write(bytes.subarray(0, 1000), () => response.destroy());
        };
      },
      /./,
    ],
    "a shortened package": [(it) => (it.bytes = it.bytes.subarray(0, -1)), /does not match/],
    "a changed byte": [(it) => (it.bytes[20] ^= 1), "the package does not match its signature"],
    "an endless package": [
      (it) =>
        (it.bytes = (response) =>
          response.writeHead(200, { "content-length": 2 ** 40 }).write("#")),
      "the package is too large",
    ],
    "another key": [
      (it) => Object.assign(it, release(server, "10.0.0", { key: "stranger" })),
      "the package is signed with another key",
    ],
    "another key under our key's id": [
      (it) => {
        const ours = Buffer.from(atob(it.entry.signature).split("\n")[1], "base64").subarray(0, 10);
        Object.assign(it, release(server, "10.0.0", { key: "stranger" }));
        editSignature(it, ([untrusted, line, ...rest]) => {
          const forged = Buffer.concat([ours, Buffer.from(line, "base64").subarray(10)]);
          return [untrusted, forged.toString("base64"), ...rest];
        });
      },
      "the package's signature is not valid",
    ],
    "an old package announced as new": [
      (it) => (Object.assign(it, release(server, "1.0.0")).manifest.version = "10.0.0"),
      "the package is not signed as version 10.0.0",
    ],
    "an old package with its comment rewritten": [
      (it) => {
        Object.assign(it, release(server, "1.0.0")).manifest.version = "10.0.0";
        editSignature(it, (lines) => lines.map((line) => line.replace(":1.0.0", ":10.0.0")));
      },
      "the package's signature is not valid",
    ],
    "a pre-release announced as the release": [
      (it) => (it.entry.signature = server.sign(it.bytes, "version:10.0.0-rc.1")),
      "the package is not signed as version 10.0.0",
    ],
    "no signature": [(it) => (it.entry.signature = ""), "the package's signature is malformed"],
    "a plain http address": [
      (it) => (it.entry.url = it.entry.url.replace("https", "http")),
      "updates come only from https addresses",
    ],
  };
  for (const [name, [spoil, expected]] of Object.entries(cases)) {
    await t.test(name, async () => {
      server.published = release(server, "10.0.0");
      spoil(server.published);
      await device.call("check_update");
      const error = await device.failure("install_update");
      assert.ok(error.startsWith(INSTALL_FAILED), error);
      if (expected instanceof RegExp) assert.match(error.slice(INSTALL_FAILED.length), expected);
      else assert.equal(error, INSTALL_FAILED + expected);
      assert.equal((await device.call("state")).locked, false);
      assert.deepEqual(filesOf(device), before);
    });
  }
});

test("a failed check keeps the offer; a check that finds nothing clears it", async (t) => {
  const server = await startUpdateServer(t);
  const device = await startInstalled(t, server);
  const { current, ...initial } = await device.call("update_info");
  const nothing = { available: null, notes: null, checked_at: null, last_error: null };
  assert.deepEqual(initial, { supported: true, automatic: true, ...nothing });
  assert.equal(await device.failure("install_update"), "No update to install. Check again.");

  const good = release(server, "10.0.0", { notes: "New" });
  server.published = good;
  await device.call("check_update");
  const failures = [
    [(response) => response.destroy(), /./],
    [(response) => response.writeHead(503).end(), /status 503$/],
    [Buffer.from("<html>"), /malformed manifest/],
    [Buffer.alloc(2 << 20, " "), /too large/],
    [{ ...good.manifest, version: "soon" }, /not a semantic version/],
    [{ ...good.manifest, platforms: { "other-cpu": good.entry } }, /no signed package/],
  ];
  for (const [manifest, expected] of failures) {
    server.published = { manifest };
    const status = await device.call("check_update");
    assert.deepEqual([status.available, status.notes], ["10.0.0", "New"]);
    assert.match(status.last_error, expected);
    assert.equal(status.last_error, CHECK_FAILED + (await device.failure("install_update")));
  }

  for (const version of ["10.0.1", "0.9.0", `${current}-rc.1`, current]) {
    server.published = { manifest: { ...good.manifest, version } };
    const error = await device.failure("install_update");
    assert.equal(error, "That update is no longer offered. Check again.");
  }
  assert.equal((await device.call("update_info")).available, "10.0.0");
  const { available, notes, last_error } = await device.call("check_update");
  assert.deepEqual([available, notes, last_error], [null, null, null]);
  assert.equal(device.payloads("update-available").length, 1);
});

test("a server that is untrusted or gone is reported, and a stalled one is left", async (t) => {
  const server = await startUpdateServer(t);
  const wary = await startDevice(t, {
    env: { ...server.env, TINDRELL_TEST_UPDATE_ROOTS: undefined },
  });
  assert.match((await wary.call("check_update")).last_error, /^Couldn't check .*certificate/);
  assert.deepEqual(server.requests, []);

  const device = await startDevice(t, { env: server.env });
  server.published = { manifest: () => {} };
  const stalled = device.call("check_update");
  await eventually("the first check", () => server.requests.length);
  assert.equal(await device.quit(), 0);
  assert.doesNotMatch((await stalled).last_error, /timed out/i);

  server.close();
  const { last_error, checked_at } = await wary.call("check_update");
  assert.match(last_error, /^Couldn't check for updates: .*connect/);
  assert.ok(checked_at > 0);
});

test("an installer that cannot start leaves the program running, locked", async (t) => {
  const server = await startUpdateServer(t);
  const device = await startInstalled(t, server);
  await device.createVault();
  const bytes = Buffer.from("not a program");
  const { manifest, entry } = release(server, "10.0.0");
  entry.signature = server.sign(bytes, "version:10.0.0");
  server.published = { manifest, bytes: (response) => response.write(bytes, () => response.end()) };

  await device.call("check_update");
  assert.match(
    await device.failure("install_update"),
    /^The update couldn't be installed: .*start/,
  );
  assert.deepEqual(device.payloads("update-progress"), [[bytes.length, null]]);
  assert.equal((await device.call("state")).locked, true);
  assert.deepEqual(device.payloads("locked"), []);
});

test("a program that the user may not replace downloads nothing and stays open", async (t) => {
  const server = await startUpdateServer(t);
  server.published = release(server, "10.0.0");
  const boundByPermissions = ["setpriv", "--inh-caps=-all", "--bounding-set=-dac_override"];
  const device = await startInstalled(t, server, process.getuid() === 0 ? boundByPermissions : []);
  await device.createVault();
  await device.call("check_update");

  chmodSync(device.folder, 0o500);
  const error = await device
    .failure("install_update")
    .finally(() => chmodSync(device.folder, 0o700));
  assert.ok(error.startsWith(`${INSTALL_FAILED}cannot replace the program: `), error);
  assert.deepEqual(new Set(server.requests), new Set(["/updates/latest.json"]));
  assert.equal((await device.call("state")).locked, false);
});

test("an installer that cannot unpack keeps both programs and starts the old one", async (t) => {
  const server = await startUpdateServer(t);
  const { bytes } = release(server, "10.0.0", { nmh: randomBytes(100_000) });
  const installer = join(temporaryFolder(t), "package");
  writeFileSync(installer, bytes.subarray(0, -50_000));
  const folder = temporaryFolder(t);
  writeFileSync(join(folder, "tindrell_desktop"), "#!/bin/sh\necho old\n", { mode: 0o755 });
  writeFileSync(join(folder, "tindrell_nmh"), "old nmh");

  const { stdout, stderr } = spawnSync("sh", [installer, folder], { encoding: "utf8" });
  assert.ok(stderr.includes(`the update could not be installed in ${folder}\n`), stderr);
  assert.equal(stdout, "old\n");
  assert.equal(readFileSync(join(folder, "tindrell_nmh"), "utf8"), "old nmh");
  assert.deepEqual(readdirSync(folder).sort(), ["tindrell_desktop", "tindrell_nmh"]);
});

test("checks come after a minute and then daily, while they are on", async (t) => {
  const server = await startUpdateServer(t);
  server.published = release(server, "10.0.0");
  const device = await startDevice(t, { env: server.env, fakeClock: true });
  const checksAfter = async (ms) => {
    await device.passTime(ms);
    return server.requests.length;
  };

  assert.equal(await checksAfter(59_999), 0);
  assert.equal(await checksAfter(1), 1);
  assert.equal(await checksAfter(DAY_MS - 1), 1);
  assert.equal(await checksAfter(1), 2);
  assert.equal(device.payloads("update-available").length, 2);

  await device.call("set_update_checks", { enabled: false });
  assert.equal(await checksAfter(DAY_MS), 2);
  await device.restart();
  assert.equal(await checksAfter(60_000), 2);
  assert.equal((await device.call("check_update")).automatic, false);
  await device.call("set_update_checks", { enabled: true });
  assert.equal(await checksAfter(DAY_MS - 1), 3);
  assert.equal(await checksAfter(1), 4);
});
