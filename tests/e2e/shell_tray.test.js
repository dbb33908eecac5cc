// The tray icon and its menu, as a panel uses them over D-Bus, and what closing the window does.

import assert from "node:assert/strict";
import { test } from "node:test";
import { startBus } from "../support/bus.js";
import { bareDesktop, openVaultWindow } from "../support/desktop.js";
import { mainWindow, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { startGroup } from "../support/processes.js";

const MENU = "/org/ayatana/NotificationItem/main/Menu";

async function startPanel(bus) {
  const panel = await bus.mock("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher");
  await panel.answer("RegisterStatusNotifierItem", "s", "", "");
  return panel;
}

/** The menu, on whichever of the bus's connections offers it. */
function findMenu(bus) {
  const daemon = ["org.freedesktop.DBus", "/", "org.freedesktop.DBus.ListNames"];
  async function readMenu(owner) {
    const call = (method, ...args) =>
      bus.call(owner, MENU, `com.canonical.dbusmenu.${method}`, ...args);
    const layout = await call("GetLayout", "0", "1", "['label']");
    const rows = [...layout.matchAll(/\((\d+), \{'label': <'([^']*)'>\}, @av/g)];
    const ids = new Map(rows.map(([, id, label]) => [label, id]));
    const click = (label) => call("Event", ids.get(label), "clicked", "<0>", "0");
    return ids.size > 1 && { labels: [...ids.keys()], click };
  }
  return eventually("the tray's menu", async () => {
    const owners = (await bus.call(...daemon)).match(/:[\d.]+/g);
    return Promise.any(owners.map(readMenu));
  });
}

async function clickCloseButton(env) {
  const { x, y, width } = await eventually("the window", () => mainWindow(env));
  await xTool(env, "xdotool", "mousemove", x + width - 22, y + 22, "click", 1);
}

async function closeToTray(env) {
  await eventually("the window to hide", async () => {
    if (!(await mainWindow(env))) return true;
    await clickCloseButton(env);
  });
}

test("closing hides the window, Lock locks it meanwhile, and Open brings it back", async (t) => {
  const bus = await startBus(t);
  const panel = await startPanel(bus);
  const app = await openVaultWindow(t, { DBUS_SESSION_BUS_ADDRESS: bus.address });
  const menu = await findMenu(bus);
  assert.deepEqual(menu.labels, ["Open Tindrell", "Lock", "Quit"]);

  await closeToTray(app.env);
  assert.equal(await app.isLocked(), false);
  await menu.click("Lock");
  assert.deepEqual(await app.lockReasons(), ["manual"]);
  assert.equal(await app.isLocked(), true);

  await menu.click("Open Tindrell");
  await eventually("the window", () => mainWindow(app.env));
  await app.waitForText("Master password");

  // With no window manager, a minimised window stays where it is.
  await closeToTray(app.env);
  await panel.stop();
  await eventually("the window to outlast the panel", () => mainWindow(app.env));
});

test("without a panel, closing only minimises; Quit ends the program", async (t) => {
  const bus = await startBus(t);
  const { env, launch } = await bareDesktop(t);
  const program = launch({ DBUS_SESSION_BUS_ADDRESS: bus.address });
  const menu = await findMenu(bus);

  // The request to minimise is addressed to the window manager, through the root window.
  const watcher = startGroup("xev", ["-root", "-event", "substructure"], { env });
  t.after(watcher.stop);
  let events = "";
  watcher.child.stdout.on("data", (chunk) => (events += chunk));
  await eventually("the request to minimise", async () => {
    await clickCloseButton(env);
    return events.includes("WM_CHANGE_STATE");
  });
  assert.ok(await mainWindow(env));

  await menu.click("Quit").catch(() => {}); // The program may be gone before it has answered.
  assert.deepEqual(await program.ended, [0, null], program.log());
});
