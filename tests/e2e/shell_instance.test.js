// One program on a data folder: a second start hands over to the one that runs.

import assert from "node:assert/strict";
import { symlink } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { ending, managedDesktop, startPanel } from "../support/desktop.js";
import { askToClose, mainWindow, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";

const activeWindow = async (env) => Number(await xTool(env, "xdotool", "getactivewindow"));

const processOf = async (env, window) =>
  Number(await xTool(env, "xdotool", "getwindowpid", window));

/** A start on another data folder runs beside `first`, each in its own window. */
async function besideOtherFolder(env, launch, first) {
  const other = launch({ TINDRELL_DATA_DIR: join(env.HOME, "other") });
  const search = ["search", "--onlyvisible", "--classname", "^app.tindrell.desktop$"];
  const windows = await eventually("a window for each folder", async () => {
    const found = (await xTool(env, "xdotool", ...search)).match(/\d+/g);
    return found?.length === 2 && found;
  });
  const owners = await Promise.all(windows.map((window) => processOf(env, window)));
  assert.deepEqual(owners.sort(), [first.pid, other.pid].sort());
}

test("a second start brings the window forward and ends; another folder runs beside", async (t) => {
  const { env, dataDir, bus, launch } = await managedDesktop(t);
  const panel = await startPanel(bus);
  const first = launch();
  const { window } = await eventually("the window", () => mainWindow(env));
  await eventually("the tray icon", async () =>
    (await panel.calls()).includes("RegisterStatusNotifierItem"),
  );

  const minimise = () => xTool(env, "xdotool", "windowminimize", window);
  const link = join(env.HOME, "link");
  await symlink(dataDir, link);
  const starts = [
    ["minimised", minimise, {}],
    ["closed to the tray", () => askToClose(env, window), {}],
    [
      "minimised, for a start that names the folder by a link",
      minimise,
      { TINDRELL_DATA_DIR: link },
    ],
  ];
  for (const [how, putAway, changes] of starts) {
    await putAway();
    await eventually(`the window ${how}`, async () => !(await mainWindow(env)));
    const second = launch(changes);
    assert.deepEqual(await ending(second), [0, null], second.log());
    assert.doesNotMatch(second.log(), /CRITICAL|GLib-GIO-WARNING/);
    await eventually(
      `the window ${how} to come forward`,
      async () =>
        (await mainWindow(env))?.window === window && (await activeWindow(env)) === window,
    );
    assert.equal(await processOf(env, window), first.pid);
  }
  await besideOtherFolder(env, launch, first);
});

test("without a session bus a second start on the folder ends; another runs beside", async (t) => {
  const { env, launchWithoutBus: launch } = await managedDesktop(t);
  const first = launch();
  await eventually("the window", () => mainWindow(env));

  const second = launch();
  assert.deepEqual(await ending(second), [0, null], second.log());
  assert.match(second.log(), /already runs on the data folder .*app\.tindrell\.desktop;/);
  await besideOtherFolder(env, launch, first);
});
