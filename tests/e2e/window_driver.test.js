// The automated window among many tests at once: nothing that its start needs can be taken by
// another test's program in the meantime.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createServer } from "node:net";
import { test } from "node:test";
import { mainWindow, xTool } from "../support/display.js";
import { reservePort } from "../support/ports.js";
import { openWindow } from "../support/window.js";

test("the program's inspector listens on a port that the tests hold for it", async (t) => {
  const app = await openWindow(t);
  const { window } = await mainWindow(app.env);
  const pid = Number(await xTool(app.env, "xdotool", "getwindowpid", window));
  const environment = (await readFile(`/proc/${pid}/environ`, "utf8")).split("\0");
  const address = environment.find((each) => each.startsWith("WEBKIT_INSPECTOR_SERVER="));
  const port = Number(address.split(":").at(-1));

  // The kernel hands out none of these as a free port, and no other test can claim it meanwhile.
  const range = await readFile("/proc/sys/net/ipv4/ip_local_port_range", "utf8");
  assert.ok(port < parseInt(range), `${port} is among the ports that the kernel hands out`);
  const held = await new Promise((resolve) => {
    const claim = createServer().once("error", (error) => resolve(error.code === "EADDRINUSE"));
    claim.listen(`\0tindrell-tests-port-${port}`, () => claim.close(() => resolve(false)));
  });
  assert.ok(held, `${port} is held by no test`);
});

test("ports held at once are all different, though they are picked at random", async () => {
  // Enough that picks meet ports that are held already.
  const held = [];
  for (let count = 0; count < 2_000; count++) held.push(await reservePort());
  assert.equal(new Set(held.map((each) => each.port)).size, held.length);
  for (const each of held) each.release();
});
