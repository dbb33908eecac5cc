// The real PIN dialog over the real window, typed into as a user would.

import assert from "node:assert/strict";
import { test } from "node:test";
import { xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { startTpm } from "../support/key_services.js";
import { openWindow } from "../support/window.js";

const SETTING = "Unlock with Windows Hello";

/** Waits for the dialog with that title, and presses the keys in it. */
async function press(app, title, ...keys) {
  const xdotool = (...args) => xTool(app.env, "xdotool", ...args);
  const find = () => xdotool("search", "--onlyvisible", "--name", `^${title}$`);
  const dialog = (await eventually(title, find)).trim();
  // Without a window manager, nobody else hands it the focus.
  await xdotool("windowfocus", "--sync", dialog);
  await xdotool("key", ...keys);
}

test("a PIN is chosen in the dialog and unlocks the vault", async (t) => {
  const app = await openWindow(t, { env: (await startTpm(t)).env });
  const hello = async () => (await app.invoke("state")).hello;
  await app.createVault();
  await eventually("the TPM", async () => (await hello()).available);
  await app.click("Settings");
  await app.click(SETTING);

  // Neither a short PIN nor a mistyped repetition gets through.
  await press(app, "Choose a PIN", ..."271", "Return", ..."271", "Return");
  await press(app, "Choose a PIN", "shift+Tab", ..."3141", "Return", ..."3142", "Return");
  await press(app, "Choose a PIN", "shift+Tab", ..."2718", "Return", ..."2718", "Return");
  await eventually("Hello to be on", async () => (await hello()).enabled);

  // An open dialog does not keep the program from ending.
  await app.restart();
  await app.click(SETTING);
  await press(app, "Unlock Tindrell", "1");
  await app.restart();

  await app.click(SETTING);
  await press(app, "Unlock Tindrell", "Escape");
  await app.click(SETTING);
  await press(app, "Unlock Tindrell", ..."3141", "Return");
  await app.waitForText("Windows Hello couldn't confirm it's you. Try again.");
  await app.click(SETTING);
  await press(app, "Unlock Tindrell", ..."2718", "Return");
  await app.waitForText("All items");
});
