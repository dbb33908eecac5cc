// Light or dark: the window follows the desktop's style until the user picks one in the settings.

import assert from "node:assert/strict";
import { test } from "node:test";
import { startBus } from "../support/bus.js";
import { mainWindow, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { openVault } from "../support/window.js";

const PORTAL = ["org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop"];
const SETTINGS = "org.freedesktop.portal.Settings";
const [LIGHT, DARK] = [0, 1];

/** The desktop's settings service. It starts out dark and announces what changes later. */
async function startDesktopSettings(bus) {
  const portal = await bus.mock(...PORTAL, SETTINGS);
  // The service wraps the value in a second variant.
  await portal.answer("Read", "ss", "v", `ret = dbus.UInt32(${DARK}, variant_level=2)`);
  const announce = (group, key, value) =>
    bus.call(
      ...PORTAL,
      "org.freedesktop.DBus.Mock.EmitSignal",
      SETTINGS,
      "SettingChanged",
      "ssv",
      `[<'${group}'>, <'${key}'>, <${value}>]`,
    );
  return {
    setScheme: (scheme) =>
      announce("org.freedesktop.appearance", "color-scheme", `uint32 ${scheme}`),
    announce,
  };
}

const pageIsDark = (dark) => matchMedia("(prefers-color-scheme: dark)").matches === dark;

/** Waits until the title bar that GTK draws, as it is on the screen, has the page's background. */
function waitForTitleBar(app) {
  const background = () =>
    getComputedStyle(document.documentElement).getPropertyValue("--bg").trim().toLowerCase();
  return eventually("the title bar to take the page's colour", async () => {
    const { x, y } = await mainWindow(app.env);
    const spot = `1x1+${x + 120}+${y + 8}`;
    const pixel = await xTool(
      app.env,
      "import",
      "-silent",
      "-window",
      "root",
      "-crop",
      spot,
      "-depth",
      "8",
      "txt:-",
    );
    const expected = await app.run(background);
    return pixel.toLowerCase().includes(` ${expected} `) && expected;
  });
}

test("the window follows the desktop's style until one is chosen", async (t) => {
  const bus = await startBus(t);
  const desktop = await startDesktopSettings(bus);
  const app = await openVault(t, { env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });

  await t.test("from the start and on every change", async () => {
    await app.waitFor(pageIsDark, true);
    const dark = await waitForTitleBar(app);
    await desktop.setScheme(LIGHT);
    await app.waitFor(pageIsDark, false);
    assert.notEqual(await waitForTitleBar(app), dark);
    await desktop.setScheme(DARK);
    await app.waitFor(pageIsDark, true);
    assert.equal(await waitForTitleBar(app), dark);
  });

  await t.test("hearing only the colour scheme", async () => {
    const PREFERS_LIGHT = 2;
    await desktop.setScheme(PREFERS_LIGHT);
    await app.waitFor(pageIsDark, false);
    // Announced in this order, so the window ends dark only if it ignores the last two.
    await desktop.setScheme(DARK);
    await desktop.announce("org.freedesktop.appearance", "accent-color", `uint32 ${LIGHT}`);
    await desktop.announce("org.gnome.desktop.interface", "color-scheme", `uint32 ${LIGHT}`);
    await app.waitFor(pageIsDark, true);
    await waitForTitleBar(app);
  });

  await t.test("until the settings choose, and again once they choose the system's", async () => {
    await app.click("Settings");
    await app.click("Light");
    await app.waitFor(pageIsDark, false);
    await desktop.setScheme(LIGHT);
    await app.click("Dark");
    await app.waitFor(pageIsDark, true);
    // The desktop turned light meanwhile.
    await app.click("System");
    await app.waitFor(pageIsDark, false);
    await desktop.setScheme(DARK);
    await app.waitFor(pageIsDark, true);
    await waitForTitleBar(app);
  });
});
