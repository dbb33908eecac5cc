// Auto-lock against the services that a desktop session really offers.

import assert from "node:assert/strict";
import { test } from "node:test";
import { startBus } from "../support/bus.js";
import { openVaultWindow } from "../support/desktop.js";

const TICK_MS = 5000;
const IDLE_LIMIT_MS = 600_000;

/** The vault stays open through a tick, and locks at the first one after `change`. */
async function assertLocksAfter(app, change, reason) {
  await app.passTime(TICK_MS);
  assert.equal(await app.isLocked(), false);
  await change();
  await app.passTime(TICK_MS);
  assert.deepEqual(await app.lockReasons(), [reason]);
  assert.equal(await app.isLocked(), true);
}

test("locks when logind marks the session as locked", async (t) => {
  const bus = await startBus(t);
  const session = await bus.mockLogind("c1");
  const app = await openVaultWindow(t, {
    DBUS_SYSTEM_BUS_ADDRESS: bus.address,
    XDG_SESSION_ID: "c1",
  });
  await assertLocksAfter(app, session.lock, "screen-locked");
});

test("locks when the screen saver becomes active", async (t) => {
  const bus = await startBus(t);
  const saver = await bus.mock("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver");
  const setActive = (active) => saver.answer("GetActive", "", "b", `ret = ${active}`);
  await setActive("False");
  const app = await openVaultWindow(t, { DBUS_SESSION_BUS_ADDRESS: bus.address });
  await assertLocksAfter(app, () => setActive("True"), "screen-locked");
});

test("a bus that never answers does not keep auto-lock from its work", async (t) => {
  const bus = await startBus(t);
  const app = await openVaultWindow(t, {
    DBUS_SYSTEM_BUS_ADDRESS: bus.address,
    WAYLAND_DISPLAY: "wayland-0",
    GDK_BACKEND: "x11",
  });
  await app.invoke("set_idle_minutes", { minutes: 1 });
  await bus.whileSilent(() => app.passTime(60_000));
  assert.deepEqual(await app.lockReasons(), ["idle"]);
});

test("under Wayland the compositor tells the idle time", async (t) => {
  const bus = await startBus(t);
  const monitor = await bus.mock(
    "org.gnome.Mutter.IdleMonitor",
    "/org/gnome/Mutter/IdleMonitor/Core",
  );
  const setIdle = (ms) => monitor.answer("GetIdletime", "", "t", `ret = ${ms}`);
  await setIdle(IDLE_LIMIT_MS - 1);
  const app = await openVaultWindow(t, {
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    WAYLAND_DISPLAY: "wayland-0",
    GDK_BACKEND: "x11",
  });
  await assertLocksAfter(app, () => setIdle(IDLE_LIMIT_MS), "idle");
});

test("under X11 recent input keeps the vault open although the page saw none", async (t) => {
  const app = await openVaultWindow(t);
  await app.passTime(IDLE_LIMIT_MS + 2 * TICK_MS);
  assert.equal(await app.isLocked(), false);
});
