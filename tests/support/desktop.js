// The program among real desktop services: the one that ships, seen from outside, and the
// automated one with a clock that the test moves.

import { execFile } from "node:child_process";
import { appendFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { NO_TPM, programPath } from "./headless.js";
import { eventually, startDisplay, startGroup } from "./webdriver.js";
import { MASTER_PASSWORD, openWindow } from "./window.js";

const run = promisify(execFile);

/** What an X tool prints. */
export async function xTool(env, tool, ...args) {
  return (await run(tool, args.map(String), { env })).stdout;
}

/** The id, position and size of the main window; null while it is not on the screen. */
export async function mainWindow(env) {
  const search = ["search", "--onlyvisible", "--classname", "^app.tindrell.desktop$"];
  const facts = await xTool(env, "xdotool", ...search, "getwindowgeometry", "--shell").catch(
    () => "",
  );
  if (!facts) return null;
  const pairs = [...facts.matchAll(/(\w+)=(-?\d+)/g)];
  return Object.fromEntries(pairs.map(([, name, value]) => [name.toLowerCase(), Number(value)]));
}

/**
 * A bare display and an empty home folder, both gone after the test. `launch` starts the program
 * that ships there, and returns its `pid`, `ended` (a promise of status and signal) and `log`.
 */
export async function bareDesktop(t) {
  const home = await mkdtemp(join(tmpdir(), "tindrell-"));
  const display = await startDisplay();
  const programs = [];
  t.after(async () => {
    await Promise.all(programs.map((program) => program.stop()));
    await display.stop();
    await rm(home, { recursive: true, force: true, maxRetries: 5 });
  });
  const dataDir = join(home, ".local/share/app.tindrell.desktop");
  const env = { PATH: process.env.PATH, HOME: home, DISPLAY: display.name, TINDRELL_TPM: NO_TPM };

  function launch(changes = {}) {
    // With no dbus-launch on its path, GTK cannot start a bus of its own.
    const options = {
      env: { ...env, PATH: home, ...changes },
      stdio: ["ignore", "ignore", "pipe"],
    };
    const program = startGroup(programPath("tindrell_desktop"), [], options);
    programs.push(program);
    let log = "";
    program.child.stderr.on("data", (chunk) => (log += chunk));
    return { pid: program.child.pid, ended: program.ended, log: () => log };
  }

  return { env, dataDir, launch };
}

/**
 * The automated window on a new, open vault. Its clock stands still but for `passTime(ms)`, and
 * `lockReasons()` lists the "locked" events that have reached the page.
 */
export async function openVaultWindow(t, env = {}) {
  const folder = await mkdtemp(join(tmpdir(), "tindrell-"));
  const fifo = join(folder, "clock");
  await run("mkfifo", [fifo]);
  const app = await openWindow({ env: { TINDRELL_TEST_CLOCK: fifo, ...env } });
  t.after(() => app.close().then(() => rm(folder, { recursive: true })));

  await app.invoke("create_local_account", { masterPassword: MASTER_PASSWORD });
  await app.reload();
  await app.waitForText("All items");
  await app.run(() => {
    window.lockReasons = [];
    addEventListener("tindrell:locked", (event) => window.lockReasons.push(event.detail));
  });

  const passes = () => app.log().split("time has passed").length;
  return Object.assign(app, {
    lockReasons: () => app.waitFor(() => window.lockReasons.length > 0 && window.lockReasons),
    isLocked: async () => (await app.invoke("state")).locked,
    async passTime(ms) {
      const before = passes();
      await appendFile(fifo, `${ms}\n`);
      await eventually("the time to pass", () => passes() > before);
    },
  });
}
