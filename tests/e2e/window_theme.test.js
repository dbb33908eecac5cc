// Light or dark: the window follows the desktop's style until the user picks one in the settings.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { startBus } from "../support/bus.js";
import { mainWindow, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { convert } from "../support/pictures.js";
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

/** The WCAG contrast ratio of two colours given as [r, g, b] in 0 to 255. */
function contrast(one, other) {
  const linear = (value) =>
    value / 255 <= 0.03928 ? value / 255 / 12.92 : ((value / 255 + 0.055) / 1.055) ** 2.4;
  const luminance = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  const [lighter, darker] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return (lighter + 0.05) / (darker + 0.05);
}

/** The placeholder's colour against its field's, read from the window as it is on the screen. */
async function placeholderContrast(app, placeholder) {
  const { left, top, width, height, viewport } = await app.waitFor((text) => {
    const input = document.querySelector(`input[placeholder="${text}"]`);
    if (!input) return null;
    input.scrollIntoView({ block: "center" });
    const style = getComputedStyle(input);
    const box = input.getBoundingClientRect();
    // Within the padding, where only the text is: not the border, nor the search field's icon.
    const inset = parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    return {
      left: Math.ceil(box.left + inset),
      top: Math.ceil(box.top + 4),
      width: Math.floor(box.width - inset - 4),
      height: Math.floor(box.height - 8),
      viewport: [innerWidth, innerHeight],
    };
  }, placeholder);
  const file = join(app.env.HOME, "placeholder.png");
  await app.screenshot(file);
  const shot = readFileSync(file);
  // The window's frame is as wide on every side but the top, which holds the title bar too.
  const [windowWidth, windowHeight] = convert(shot, "-format %w,%h", "info")
    .toString()
    .split(",")
    .map(Number);
  const side = (windowWidth - viewport[0]) / 2;
  const [x, y] = [left + side, top + windowHeight - viewport[1] - side];
  const pixels = convert(shot, `-crop ${width}x${height}+${x}+${y} +repage -depth 8`, "rgb");
  const colours = new Map();
  for (let at = 0; at < pixels.length; at += 3) {
    const key = pixels.subarray(at, at + 3).join();
    colours.set(key, (colours.get(key) ?? 0) + 1);
  }
  const shades = [...colours.keys()].map((key) => key.split(",").map(Number));
  const background = shades[[...colours.values()].indexOf(Math.max(...colours.values()))];
  // The strokes of the letters are wider than a pixel, so some are drawn in the full colour.
  return Math.max(...shades.map((shade) => contrast(shade, background)));
}

test("placeholders are as legible as text in both themes", async (t) => {
  const app = await openVault(t);
  await app.click("Settings");
  for (const theme of ["Light", "Dark"]) {
    await app.click(theme);
    await app.waitFor(pageIsDark, theme === "Dark");
    for (const placeholder of ["Search", "https://vault.example.com"]) {
      const ratio = await placeholderContrast(app, placeholder);
      assert.ok(ratio >= 4.5, `"${placeholder}" in the ${theme} theme: ${ratio.toFixed(2)}:1`);
    }
  }
});
