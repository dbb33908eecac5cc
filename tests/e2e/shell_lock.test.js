// What a lock does to the real window: the page that goes, and the one that takes its place.

import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { openVaultWindow } from "../support/desktop.js";
import { mainWindow, xTool } from "../support/display.js";
import { eventually, PATIENCE_MS } from "../support/eventually.js";
import { PASSWORD, programPath } from "../support/headless.js";
import { pageProcesses } from "../support/memory.js";
import { hasEnded, sameProcess, startGroup } from "../support/processes.js";
import { startUpdateServer } from "../support/update_server.js";

// Told that it runs under Wayland, with no compositor on a bus to ask, the program counts the idle
// time from the page's last activity, on the clock that the test moves.
const IDLE_FROM_CLOCK = { WAYLAND_DISPLAY: "wayland-0", GDK_BACKEND: "x11" };

test("a lock in the background leaves the keyboard to the unlock screen", async (t) => {
  const app = await openVaultWindow(t, IDLE_FROM_CLOCK, { windowManager: true });
  const { window } = await mainWindow(app.env);
  const active = async () => Number(await xTool(app.env, "xdotool", "getactivewindow"));
  const drawing = () => xTool(app.env, "convert", `x:${window}`, "-format", "%#", "info:");
  await app.invoke("set_idle_minutes", { minutes: 1 });

  const other = startGroup("xmessage", ["-center", "In front"], { env: app.env });
  t.after(other.stop);
  await eventually("the other window in front", async () => (await active()) !== window);

  // The driver hands the keyboard to each page that it looks into, so it may watch only the first
  // lock: the second one is seen on the screen alone. The window that came in front crossed the
  // pointer, which the page counts as activity, and on a busy machine that may reach the program
  // only once the clock has moved: then the idle minute starts again, so the clock moves again.
  await eventually("the idle lock", async () => {
    if ((await app.invoke("state")).locked) return true;
    await app.passTime(60_000);
  });
  assert.deepEqual(await app.lockReasons(), ["idle"]);
  await app.waitForText("Unlock your vault");
  await app.run(() => Promise.allSettled(document.getAnimations().map((each) => each.finished)));
  const unlockScreen = await drawing();
  await app.unlock();
  await app.passTime(60_000);
  await eventually("the unlock screen", async () => (await drawing()) === unlockScreen);
  assert.notEqual(await active(), window);

  // As Alt+Tab would, and then keys through the display server, where the focus decides.
  await xTool(app.env, "xdotool", "windowactivate", "--sync", window);
  assert.equal(await active(), window);
  await xTool(app.env, "xdotool", "type", PASSWORD);
  await xTool(app.env, "xdotool", "key", "Return");
  await app.waitForText("All items");
});

/** A quarter of a second of processor time, which only a page that spins takes. */
const SPINNING_TICKS = 25;

/** The processor time that `pid` has taken, in clock ticks; null once it has ended. */
function cpuTicks(pid) {
  if (hasEnded(pid)) return null;
  try {
    const [, after] = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ");
    const fields = after.split(" ");
    return Number(fields[11]) + Number(fields[12]); // user and system time
  } catch {
    return null;
  }
}

/** As a hung page; it can still be ended, and is let go on at the end so that it can end. */
function stop(page, t) {
  const stillThere = sameProcess(page);
  process.kill(page, "SIGSTOP");
  t.after(() => stillThere() && process.kill(page, "SIGCONT"));
}

// Busy, the page still answers WebKit, which would end its process some seconds after the page
// has been closed; stopped, it answers nothing, and only the program can end it. What a stall
// returns is done once the next page is there.
const stalls = {
  busy: (app) =>
    app.run((ms) => {
      addEventListener("tindrell:locked", () => {
        for (const end = Date.now() + ms; Date.now() < end;);
      });
    }, 2 * PATIENCE_MS),
  "busy after it heard": async (app, [page], t) => {
    await app.run((ms) => {
      // The page is closed only once it has answered what came before it, the event included.
      addEventListener("tindrell:locked", () => {
        const spin = () => {
          for (const end = Date.now() + ms; Date.now() < end;);
        };
        addEventListener("pagehide", spin, { once: true });
      });
    }, 2 * PATIENCE_MS);
    // Stopped once it spins, so after it has answered, the page is out of reach of WebKit's
    // watchdog, which ends a closed page's busy process some seconds later: if it still runs, only
    // the program can end it. Stopped sooner, it would not answer, and its deadline would end it.
    return async () => {
      const start = cpuTicks(page);
      await eventually("the old page to spin or end", () => {
        const now = cpuTicks(page);
        return now === null || now - start >= SPINNING_TICKS;
      });
      try {
        stop(page, t);
      } catch (error) {
        if (error.code !== "ESRCH") throw error; // Ended already.
      }
    };
  },
  stopped: (app, [page], t) => stop(page, t),
};

/** A closed page is given a second to hear why it goes; the rest is for a busy machine. */
const OLD_PAGE_GONE_MS = 3_000;

/** Waits for the view that a lock shows in place of `old`, and its process. */
const nextPage = (program, old) =>
  eventually("the page that takes its place", () =>
    pageProcesses(program).some((each) => !old.includes(each)),
  );

for (const [stall, keepFromHearing] of Object.entries(stalls)) {
  test(`a page ${stall} when the lock comes goes all the same, and its process with it`, async (t) => {
    const app = await openVaultWindow(t, IDLE_FROM_CLOCK);
    const { window } = await mainWindow(app.env);
    const program = Number(await xTool(app.env, "xdotool", "getwindowpid", window));
    await app.invoke("set_idle_minutes", { minutes: 1 });
    const old = pageProcesses(program);
    assert.equal(old.length, 1);

    // For longer than the test waits, so only ending the process can make it go.
    const once = await keepFromHearing(app, old, t);
    await app.passTime(60_000);
    await nextPage(program, old);
    const replaced = Date.now();
    await once?.();
    await eventually("the old page's process to end", () =>
      pageProcesses(program).every((each) => !old.includes(each)),
    );
    const took = Date.now() - replaced;
    assert.ok(took < OLD_PAGE_GONE_MS, `the old page's process ended ${took} ms after the lock`);
    await app.waitForText("Unlock your vault");
    assert.equal(await app.isLocked(), true);
  });
}

// What a page stores as it hears the lock is there for the next page. A large value takes longer to
// send than the page takes to answer, which is when its process would be ended too soon.
const lastWrites = { "a few bytes": 8, "two megabytes": 2 ** 21 };

for (const [size, length] of Object.entries(lastWrites)) {
  test(`${size} that a page stores as it hears the lock reach the next page`, async (t) => {
    const app = await openVaultWindow(t, IDLE_FROM_CLOCK);
    await app.invoke("set_idle_minutes", { minutes: 1 });
    await app.run((length) => {
      addEventListener("tindrell:locked", () => localStorage.setItem("heard", "x".repeat(length)));
    }, length);

    await app.passTime(60_000);
    await app.waitForText("Unlock your vault");
    assert.equal(await app.waitFor(() => localStorage.getItem("heard")?.length), length);
  });
}

/** A copy of the program in a folder of its own, so that an installer replaces no program under test. */
function installedCopy(t) {
  const folder = mkdtempSync(join(tmpdir(), "tindrell installed-"));
  t.after(() => rmSync(folder, { recursive: true }));
  const copy = join(folder, "tindrell_desktop");
  copyFileSync(programPath("tindrell_desktop_automated"), copy);
  writeFileSync(join(folder, "tindrell_nmh"), "old nmh");
  return copy;
}

// Each way out, prepared before the window opens: `start` runs before the lock, and `leave` right
// after it.
const waysOut = {
  quits: async () => ({ leave: (program) => process.kill(program, "SIGTERM") }),
  "installs an update": async (t) => {
    const server = await startUpdateServer(t);
    const { manifest, bytes } = server.release("10.0.0", { desktop: "#!/bin/sh\n" });
    let release;
    const released = new Promise((resolve) => (release = resolve));
    server.published = { manifest, bytes: (response) => released.then(() => response.end(bytes)) };
    const program = installedCopy(t);
    return {
      env: server.env,
      program,
      async start(app) {
        await app.invoke("check_update");
        await app.run(() => {
          void fetch("ipc://localhost/install_update", { method: "POST", body: "{}" });
        });
        await eventually("the download", () =>
          server.requests.some((path) => path.endsWith(".run")),
        );
      },
      leave: release,
      installed: () => readFileSync(program, "utf8") === "#!/bin/sh\n",
    };
  },
};

for (const [way, prepare] of Object.entries(waysOut)) {
  test(`a stopped page that a lock has just put away is ended when Tindrell ${way}`, async (t) => {
    const { env, program: binary, start, leave, installed } = await prepare(t);
    const app = await openVaultWindow(t, { ...IDLE_FROM_CLOCK, ...env }, { program: binary });
    const { window } = await mainWindow(app.env);
    const program = Number(await xTool(app.env, "xdotool", "getwindowpid", window));
    await app.invoke("set_idle_minutes", { minutes: 1 });
    await start?.(app);
    const old = pageProcesses(program);
    await stalls.stopped(app, old, t);

    // The end comes well within the second that the old page is given, so no deadline ends it.
    await app.passTime(60_000);
    await nextPage(program, old);
    leave(program);
    await eventually("the old page's process to end", () => hasEnded(program) && hasEnded(old[0]));
    if (installed) await eventually("the new version", installed);
  });
}
