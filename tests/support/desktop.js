// The program among real desktop services: the one that ships, seen from outside, and the
// automated one with a clock that the test moves.

import { appendFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as pause } from "node:timers/promises";
import { startBus } from "./bus.js";
import { startDisplay, startWindowManager } from "./display.js";
import { eventually, PATIENCE_MS } from "./eventually.js";
import { NO_TPM, programPath } from "./headless.js";
import { runTool, startGroup } from "./processes.js";
import { openVault } from "./window.js";

/**
 * A bare display and an empty home folder, both gone after the test. `launch` starts the program
 * that ships there, or the one of that `name`, and returns what `startGroup` does.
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

  function launch(changes = {}, name = "tindrell_desktop") {
    const options = { env: { ...env, ...changes }, stdio: ["ignore", "ignore", "pipe"] };
    const program = startGroup(programPath(name), [], options);
    programs.push(program);
    return program;
  }

  return { env, dataDir, launch };
}

/** The status and signal that a launched program ended with, or "running" while it goes on. */
export const ending = (program) =>
  Promise.race([program.ended, pause(PATIENCE_MS, "running", { ref: false })]);

/**
 * `bareDesktop` with openbox managing the display and a message bus of its own, `bus`. `launch`
 * starts the program on that bus, and `launchWithoutBus` where there is none.
 */
export async function managedDesktop(t) {
  const bus = await startBus(t);
  const desktop = await bareDesktop(t);
  const manager = await startWindowManager(desktop.env);
  t.after(manager.stop);
  const launch = (changes, name) =>
    desktop.launch({ DBUS_SESSION_BUS_ADDRESS: bus.address, ...changes }, name);
  return { ...desktop, bus, launch, launchWithoutBus: desktop.launch };
}

/** A panel on `bus` that takes tray icons. */
export async function startPanel(bus) {
  const panel = await bus.mock("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher");
  await panel.answer("RegisterStatusNotifierItem", "s", "", "");
  return panel;
}

/**
 * The automated window on a new, open vault. Its clock stands still but for `passTime(ms)`, and
 * `lockReasons()` lists the "locked" events that have reached the page. `options` go to `openVault`.
 */
export async function openVaultWindow(t, env = {}, options = {}) {
  const clock = await testClock();
  const app = await openVault(t, { ...options, env: { ...clock.env, ...env } });
  t.after(clock.remove);

  // The page goes with the lock, so the reasons are kept where the next page can read them.
  await app.run(() => {
    window.lockReasons = [];
    addEventListener("tindrell:locked", (event) => {
      window.lockReasons.push(event.detail);
      localStorage.setItem("lockReasons", JSON.stringify(window.lockReasons));
    });
  });

  return Object.assign(app, {
    // Read on a page that the lock brought: the one that heard the event may answer until it ends.
    lockReasons: () =>
      app.waitFor(
        () => !("lockReasons" in window) && JSON.parse(localStorage.getItem("lockReasons")),
      ),
    isLocked: async () => (await app.invoke("state")).locked,
    passTime: (ms) => clock.passTime(app, ms),
  });
}

/**
 * A clock for the automated program started with `env`: it stands still but for
 * `passTime(app, ms)`. `remove` it once the program has ended, which it tells the clock.
 */
export async function testClock() {
  const folder = await mkdtemp(join(tmpdir(), "tindrell-"));
  const fifo = join(folder, "clock");
  await runTool("mkfifo", [fifo]);
  return {
    env: { TINDRELL_TEST_CLOCK: fifo },
    remove: () => rm(folder, { recursive: true }),
    async passTime(app, ms) {
      const passes = () => app.log().split("time has passed").length;
      const before = passes();
      await appendFile(fifo, `${ms}\n`);
      await eventually("the time to pass", () => passes() > before);
    },
  };
}
