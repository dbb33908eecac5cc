// One program on a data folder: a second start hands over to the one that runs.

import assert from "node:assert/strict";
import { mkdir, rm, symlink, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { setTimeout as pause } from "node:timers/promises";
import { startSilentBus } from "../support/bus.js";
import { ending, managedDesktop, startPanel } from "../support/desktop.js";
import { askToClose, mainWindow, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { programPath } from "../support/headless.js";
import { startGroup } from "../support/processes.js";

/** The 3 s that a start gives the bus and the program on the folder, with room for a busy machine. */
const DEADLINE_MS = 8_000;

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

/** Starts the program again while `window` is minimised, and expects it forward and active. */
async function startBringsForward(env, launch, window) {
  await xTool(env, "xdotool", "windowminimize", window);
  await eventually("the window minimised", async () => !(await mainWindow(env)));
  const second = launch();
  assert.deepEqual(await ending(second), [0, null], second.log());
  assert.doesNotMatch(second.log(), /already runs/);
  await eventually(
    "the window to come forward",
    async () => (await mainWindow(env))?.window === window && (await activeWindow(env)) === window,
  );
}

test("a second start against a program that does not answer says so and fails", async (t) => {
  const { env, launch } = await managedDesktop(t);
  const first = launch();
  const { window } = await eventually("the window", () => mainWindow(env));
  await xTool(env, "xdotool", "windowminimize", window);
  await eventually("the window minimised", async () => !(await mainWindow(env)));

  process.kill(first.pid, "SIGSTOP");
  const started = Date.now();
  const second = launch();
  const outcome = await ending(second).finally(() => process.kill(first.pid, "SIGCONT"));
  const took = Date.now() - started;
  t.diagnostic(`the second start ended after ${took} ms`);
  assert.notDeepEqual(outcome, [0, null], second.log());
  assert.notEqual(outcome, "running");
  assert.match(second.log(), /Tindrell already runs on the data folder \S+ and does not answer\n/);
  assert.doesNotMatch(second.log(), /session bus in common/);
  assert.ok(took < DEADLINE_MS, `it waited ${took} ms`);

  // Continued, the first runs on, and takes the request that it left unanswered.
  await eventually(
    "the window to come forward",
    async () => (await mainWindow(env))?.window === window,
  );
  await startBringsForward(env, launch, window);
  assert.equal(await processOf(env, window), first.pid);
});

test("a second start on a bus that lets it in and then never answers ends in time", async (t) => {
  const { env, launch } = await managedDesktop(t);
  const silent = await startSilentBus(t);
  launch();
  await eventually("the window", () => mainWindow(env));

  const started = Date.now();
  // Accessibility stays on: its bridge, too, would wait on that bus for as long as the bus lets it.
  const second = launch({ DBUS_SESSION_BUS_ADDRESS: silent.address });
  const outcome = await ending(second);
  const took = Date.now() - started;
  t.diagnostic(`the second start ended after ${took} ms`);
  assert.deepEqual(outcome, [0, null], second.log());
  assert.match(second.log(), /without a session bus in common/);
  assert.ok(took < DEADLINE_MS, `it waited ${took} ms`);
});

/**
 * More than the 3 s that a start gives a program that runs, with room for its own start: a start
 * that waits for one that is starting or quitting still runs after this long.
 */
const OUTLASTS_MS = 6_000;

/** The tests' build of the program, held back at `moment` ("START" or "QUIT") until `release`. */
async function heldBack(env, launch, moment) {
  const hold = join(env.HOME, "hold");
  await writeFile(hold, "");
  const first = launch({ [`TINDRELL_TEST_HOLD_${moment}`]: hold }, "tindrell_desktop_automated");
  return {
    first,
    held: () => eventually("the first program held back", () => /held back/.test(first.log())),
    release: () => rm(hold, { force: true }),
  };
}

/**
 * Starts the program again while the first is held back, and lets the first go once the second
 * would have given up on a program that runs.
 */
async function startWhileHeld(launch, { release }) {
  const second = launch();
  try {
    const early = await Promise.race([second.ended, pause(OUTLASTS_MS, "running")]);
    assert.equal(early, "running", `it ended early: ${second.log()}`);
  } finally {
    await release(); // A program held back does not end when asked to.
  }
  return second;
}

test("a second start waits for a first that is still starting, and then ends", async (t) => {
  const { env, launch } = await managedDesktop(t);
  const held = await heldBack(env, launch, "START");
  await held.held();

  const second = await startWhileHeld(launch, held);
  assert.deepEqual(await ending(second), [0, null], second.log());
  const { window } = await eventually("the window", () => mainWindow(env));
  assert.equal(await processOf(env, window), held.first.pid);
});

test("a second start waits for a first that is quitting, and then runs in its place", async (t) => {
  const { env, launch } = await managedDesktop(t);
  const held = await heldBack(env, launch, "QUIT");
  await eventually("the first window", () => mainWindow(env));
  process.kill(held.first.pid, "SIGTERM");
  await held.held();

  const second = await startWhileHeld(launch, held);
  assert.deepEqual(await ending(held.first), [0, null], held.first.log());
  const { window } = await eventually("the second window", () => mainWindow(env));
  assert.equal(await processOf(env, window), second.pid);
  assert.doesNotMatch(second.log(), /already runs/);
});

test("a second start against a first that failed to start waits for it to end", async (t) => {
  const { env, dataDir, launch } = await managedDesktop(t);
  await mkdir(dataDir, { recursive: true });
  await writeFile(join(dataDir, "vault.sqlite"), "This is no database. ".repeat(500));
  const first = launch({ XDG_CURRENT_DESKTOP: "GNOME" });
  await eventually("the dialog", () => mainWindow(env));

  // Left on screen, the dialog outlasts the patience that a start has with one that quits.
  const second = launch();
  assert.deepEqual(await ending(second), [1, null], second.log());
  assert.match(second.log(), /Tindrell is still quitting on the data folder \S+, after 15 seconds/);
  const { window } = await eventually("the dialog, still", () => mainWindow(env));
  assert.equal(await processOf(env, window), first.pid);
});

const asRoot = { skip: process.getuid() !== 0 && "only root can bind-mount a folder" };

test("a second start through a bind mount of the folder finds the first", asRoot, async (t) => {
  const { env, dataDir, bus, launch } = await managedDesktop(t);
  const first = launch();
  const { window } = await eventually("the window", () => mainWindow(env));

  // In a mount namespace of its own, so that the mount goes with the process.
  const bound = join(env.HOME, "bound");
  await mkdir(bound);
  const script = 'mount --bind "$0" "$1" && exec "$2"';
  const throughMount = () => {
    const args = ["--mount", "sh", "-c", script, dataDir, bound, programPath("tindrell_desktop")];
    const changes = { DBUS_SESSION_BUS_ADDRESS: bus.address, TINDRELL_DATA_DIR: bound };
    const stdio = ["ignore", "ignore", "pipe"];
    const program = startGroup("unshare", args, { env: { ...env, ...changes }, stdio });
    t.after(program.stop);
    return program;
  };
  await startBringsForward(env, throughMount, window);
  assert.equal(await processOf(env, window), first.pid);
});
