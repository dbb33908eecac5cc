// What a lock does to the real window: the page that goes, and the one that takes its place.

import assert from "node:assert/strict";
import { test } from "node:test";
import { openVaultWindow } from "../support/desktop.js";
import { mainWindow, xTool } from "../support/display.js";
import { eventually, PATIENCE_MS } from "../support/eventually.js";
import { PASSWORD } from "../support/headless.js";
import { pageProcesses } from "../support/memory.js";
import { hasEnded, isRunning, startGroup } from "../support/processes.js";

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
  // lock: the second one is seen on the screen alone.
  await app.passTime(60_000);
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

// Busy, the page still answers WebKit, which would end its process some seconds after the page
// has been closed; stopped, it answers nothing, and only the program can end it.
const stalls = {
  busy: (app) =>
    app.run((ms) => {
      addEventListener("tindrell:locked", () => {
        for (const end = Date.now() + ms; Date.now() < end;);
      });
    }, 2 * PATIENCE_MS),
  stopped: (app, [page], t) => {
    process.kill(page, "SIGSTOP");
    t.after(() => isRunning(page) && process.kill(page, "SIGCONT")); // So that it can be ended.
  },
};

for (const [stall, keepFromHearing] of Object.entries(stalls)) {
  test(`a page ${stall} when the lock comes goes all the same, and its process with it`, async (t) => {
    const app = await openVaultWindow(t, IDLE_FROM_CLOCK);
    const { window } = await mainWindow(app.env);
    const program = Number(await xTool(app.env, "xdotool", "getwindowpid", window));
    await app.invoke("set_idle_minutes", { minutes: 1 });
    const old = pageProcesses(program);
    assert.equal(old.length, 1);

    // For longer than the test waits, so only ending the process can make it go.
    await keepFromHearing(app, old, t);
    await app.passTime(60_000);
    await eventually("the old page's process to end", () =>
      pageProcesses(program).every((each) => !old.includes(each)),
    );
    await app.waitForText("Unlock your vault");
    assert.equal(await app.isLocked(), true);
  });
}

test("a stopped page that a lock has just put away is ended when Tindrell quits", async (t) => {
  const app = await openVaultWindow(t, IDLE_FROM_CLOCK);
  const { window } = await mainWindow(app.env);
  const program = Number(await xTool(app.env, "xdotool", "getwindowpid", window));
  await app.invoke("set_idle_minutes", { minutes: 1 });
  const old = pageProcesses(program);
  await stalls.stopped(app, old, t);

  // Quitting comes well within the second that the old page is given, so no deadline ends it.
  await app.passTime(60_000);
  await eventually("the page that takes its place", () =>
    pageProcesses(program).some((each) => !old.includes(each)),
  );
  process.kill(program, "SIGTERM");
  await eventually("the old page's process to end", () => hasEnded(program) && hasEnded(old[0]));
});
