// The tray icon and its menu, as a panel uses them over D-Bus, and what closing the window does.

import assert from "node:assert/strict";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { test } from "node:test";
import { startBrowser } from "../support/browser.js";
import { startBus } from "../support/bus.js";
import { ending, managedDesktop, openVaultWindow, startPanel } from "../support/desktop.js";
import { askToClose, mainWindow, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { newAccount, startServer } from "../support/onboarding.js";
import { programPath } from "../support/headless.js";
import { runTool, startGroup } from "../support/processes.js";
import { openWindow } from "../support/window.js";

const MENU = "/org/ayatana/NotificationItem/main/Menu";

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

/** The program's window that the window manager keeps minimised. */
async function minimisedWindow(env) {
  const windows = await xTool(env, "xdotool", "search", "--classname", "^app.tindrell.desktop$");
  for (const window of windows.match(/\d+/g) ?? []) {
    const state = await xTool(env, "xprop", "-id", window, "WM_STATE").catch(() => "");
    if (state.includes("Iconic")) return window;
  }
}

test("under a window manager, closing hides the window while a panel shows the icon", async (t) => {
  const { env, bus, launch } = await managedDesktop(t);
  const panel = await startPanel(bus);
  const program = launch();
  const menu = await findMenu(bus);
  await eventually("the icon's registration", async () =>
    (await panel.calls()).includes("RegisterStatusNotifierItem"),
  );
  const closeHides = async () => {
    await askToClose(env);
    await eventually("the window to hide", async () => !(await mainWindow(env)));
  };
  await closeHides();
  await menu.click("Open Tindrell");
  await closeHides();

  // Once the panel goes, the window comes back for the user to close it for good.
  await panel.stop();
  const window = await eventually("the window to come back", () => minimisedWindow(env));
  await askToClose(env, window);
  assert.deepEqual(await ending(program), [0, null], program.log());
});

/**
 * The older-kind tray of the tests, before the program starts. `said(line)` resolves once it has
 * said that line: "asked" when an icon asked to dock, "docked" once it took it.
 */
async function startOlderTray(t, env, args = []) {
  const options = { env, stdio: ["ignore", "pipe", "ignore"] };
  const tray = startGroup(programPath("tindrell_system_tray"), args, options);
  t.after(tray.stop);
  const lines = [];
  createInterface({ input: tray.child.stdout }).on("line", (line) => lines.push(line));
  const said = (line) => eventually(`the tray to say "${line}"`, () => lines.includes(line));
  await said("ready");
  return { said, stop: tray.stop };
}

test("closing hides the window while a system tray of the older kind holds the icon", async (t) => {
  const { env, launch } = await managedDesktop(t);
  const tray = await startOlderTray(t, env);
  const program = launch();
  await tray.said("docked");
  await closeToTray(env);

  // Only a program that still runs can bring the window back for a second start.
  const second = launch();
  assert.deepEqual(await ending(second), [0, null], second.log());
  const { window } = await eventually("the window to come back", () => mainWindow(env));
  assert.equal(Number(await xTool(env, "xdotool", "getwindowpid", window)), program.pid);

  // Once the tray goes, the window comes back for the user to close it for good.
  await askToClose(env, window);
  await eventually("the window to hide again", async () => !(await mainWindow(env)));
  await tray.stop();
  const minimised = await eventually("the window to outlast the tray", () => minimisedWindow(env));
  await askToClose(env, minimised);
  assert.deepEqual(await ending(program), [0, null], program.log());
});

test("with no panel, closing ends the program as the tray's Quit does", async (t) => {
  const { env, bus, launch, launchWithoutBus } = await managedDesktop(t);
  const quits = [
    ["closing, with no panel on the bus", launch, () => askToClose(env)],
    ["closing, with no bus", launchWithoutBus, () => askToClose(env)],
    // The program may be gone before it has answered.
    ["Quit", launch, async () => (await findMenu(bus)).click("Quit").catch(() => {})],
    [
      "closing, with an older tray that takes no icon",
      async () => {
        const tray = await startOlderTray(t, env, ["--takes-no-icons"]);
        const program = launch();
        await tray.said("asked");
        return program;
      },
      () => askToClose(env),
    ],
  ];
  for (const [how, start, quit] of quits) {
    const program = await start();
    await eventually("the window", () => mainWindow(env));
    await quit();
    assert.deepEqual(await ending(program), [0, null], `${how}: ${program.log()}`);
  }
});

test("closing with no panel withdraws a pending enrollment ticket before the program ends", async (t) => {
  const server = await startServer(t);
  const app = await openWindow(t, { windowManager: true, env: { TINDRELL_DEVICE_KEY: "file" } });
  await app.invoke("create_account", newAccount(server));
  await app.invoke("add_device");
  assert.equal(Object.keys(server.state.tickets).length, 1);

  await askToClose(app.env);
  const lock = join(app.env.TINDRELL_DATA_DIR, "instance.lock");
  const free = () => runTool("flock", ["--nonblock", lock, "true"]).then(() => true);
  await eventually("the program to end", free);
  assert.deepEqual(Object.keys(server.state.tickets), []);
});

test("once quitting has ended the page, nothing shows the window, and a start waits its turn", async (t) => {
  const server = await startServer(t);
  const bus = await startBus(t);
  const panel = await startPanel(bus);
  const env = { TINDRELL_DEVICE_KEY: "file", DBUS_SESSION_BUS_ADDRESS: bus.address };
  const app = await openWindow(t, { windowManager: true, env });
  await app.invoke("create_account", newAccount(server));
  await app.invoke("add_device");
  const { window } = await mainWindow(app.env);
  const browser = startBrowser(t, app);

  // The withdrawal keeps the program quitting for its full deadline.
  const withdrawal = server.hold("DELETE /v1/devices/tickets/*");
  await (await findMenu(bus)).click("Quit");
  await withdrawal.reached;
  await eventually("the page to end", async () => !(await mainWindow(app.env)));
  // Each of these would show the window again, empty.
  await browser.startPairing("Chromium");
  await panel.stop();
  const stdio = ["ignore", "ignore", "pipe"];
  const second = startGroup(programPath("tindrell_desktop"), [], { env: app.env, stdio });
  t.after(second.stop);

  const ended = await eventually("the program to end", async () => {
    const state = await xTool(app.env, "xprop", "-id", window, "WM_STATE").catch(() => null);
    if (state === null) return "ended";
    if (/Normal|Iconic/.test(state)) return `shown: ${state}`;
  });
  assert.equal(ended, "ended");
  const next = await eventually("the second start's window", () => mainWindow(app.env));
  const owner = Number(await xTool(app.env, "xdotool", "getwindowpid", next.window));
  assert.equal(owner, second.pid, second.log());
});
