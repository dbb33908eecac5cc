// A virtual display, and the program's window on it.

import { once } from "node:events";
import { eventually } from "./eventually.js";
import { runTool, startGroup } from "./processes.js";

/** Starts an X server on a free display number. Returns its `name`, for DISPLAY, and `stop`. */
export async function startDisplay(moreArgs = []) {
  const args = ["-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset"];
  const stdio = ["ignore", "pipe", "ignore"];
  const { child, ended, stop } = startGroup("Xvfb", [...args, ...moreArgs], { stdio });
  const failed = ended.then(() => Promise.reject(new Error("Xvfb did not start")));
  const [number] = await Promise.race([once(child.stdout, "data"), failed]);
  return { name: `:${parseInt(number)}`, stop };
}

/**
 * Starts a window manager on `env`'s display and waits until it manages windows. Without one, every
 * window counts as active, so faults of focus and closing cannot show.
 */
export async function startWindowManager(env) {
  const manager = startGroup("openbox", ["--sm-disable"], { env, stdio: "ignore" });
  const failed = manager.ended.then(() => Promise.reject(new Error("openbox did not start")));
  const running = eventually("the window manager", async () =>
    (await xTool(env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK")).includes("window id"),
  );
  await Promise.race([running, failed]);
  return manager;
}

/** What an X tool prints. */
export const xTool = (env, tool, ...args) => runTool(tool, args, env);

/** The main window's id (`window`), position and size; null while it is not on the screen. */
export async function mainWindow(env) {
  const search = ["search", "--onlyvisible", "--classname", "^app.tindrell.desktop$"];
  const facts = await xTool(env, "xdotool", ...search, "getwindowgeometry", "--shell").catch(
    () => "",
  );
  if (!facts) return null;
  const pairs = [...facts.matchAll(/(\w+)=(-?\d+)/g)];
  return Object.fromEntries(pairs.map(([, name, value]) => [name.toLowerCase(), Number(value)]));
}

/** Activates the window, as a click on it would, and returns a way to press keys there. */
export async function keyboardOf(env) {
  const { window } = await eventually("the window", () => mainWindow(env));
  await xTool(env, "xdotool", "windowactivate", "--sync", window);
  return (...keys) => xTool(env, "xdotool", "key", ...keys);
}

/** Asks the window manager to close the window, as alt+F4 does on a desktop. */
export async function askToClose(env, window) {
  window ??= (await eventually("the window", () => mainWindow(env))).window;
  await xTool(env, "xdotool", "windowactivate", "--sync", window);
  await xTool(env, "xdotool", "key", "alt+F4");
}
