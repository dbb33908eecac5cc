// How the program that ships starts and ends.

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { bareDesktop } from "../support/desktop.js";
import { mainWindow, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { programPath } from "../support/headless.js";
import { isRunning } from "../support/processes.js";

const PRIMARY_BUTTON_COLOR = "#19604F";

async function showsFirstScreen(env) {
  const colors = await xTool(env, "convert", "x:root", "-depth", 8, "-unique-colors", "txt:");
  return colors.includes(PRIMARY_BUTTON_COLOR);
}

for (const signal of ["SIGTERM", "SIGINT"]) {
  test(`draws its page on a bare display and quits on ${signal}`, async (t) => {
    const { env, dataDir, launch } = await bareDesktop(t);
    const program = launch();

    await eventually("the first screen", () => showsFirstScreen(env));
    assert.ok(await mainWindow(env));
    assert.ok(existsSync(join(dataDir, "vault.sqlite")));

    process.kill(program.pid, signal);
    assert.deepEqual(await program.ended, [0, null], program.log());
    assert.doesNotMatch(program.log(), /CRITICAL/);
  });
}

test("quitting ends the page's process and starts no other", async (t) => {
  const { env, launch } = await bareDesktop(t);
  // The dynamic linker writes a file for each program that starts.
  const starts = join(env.HOME, "starts");
  const program = launch({ LD_DEBUG: "files", LD_DEBUG_OUTPUT: starts });
  await eventually("the first screen", () => showsFirstScreen(env));

  process.kill(program.pid, "SIGTERM");
  assert.deepEqual(await program.ended, [0, null], program.log());
  await eventually("every process of the program to end", () => !isRunning(-program.pid));
  const pages = [];
  for (const file of await readdir(env.HOME)) {
    if (file.startsWith("starts.")) pages.push(await readFile(join(env.HOME, file), "utf8"));
  }
  assert.equal(pages.filter((log) => log.includes("/WebKitWebProcess")).length, 1);
});

async function damageVault(dataDir) {
  const vault = join(dataDir, "vault.sqlite");
  const content = "This is no database. ".repeat(500);
  await mkdir(dataDir, { recursive: true });
  await writeFile(vault, content);
  return { vault, content };
}

test("a vault that cannot be opened ends the start and is left untouched", async (t) => {
  const { dataDir, launch } = await bareDesktop(t);
  const { vault, content } = await damageVault(dataDir);

  const program = launch();
  assert.deepEqual(await program.ended, [1, null], program.log());
  const message = `error while running Tindrell: cannot open the vault ${vault}: `;
  await eventually(message, () => program.log().includes(message));
  assert.equal(await readFile(vault, "utf8"), content);
});

const dismissals = {
  "a key": (env, dialog) => xTool(env, "xdotool", "windowfocus", "--sync", dialog, "key", "Escape"),
  "a signal": (env, dialog, program) => process.kill(program.pid, "SIGTERM"),
};
for (const [means, dismiss] of Object.entries(dismissals)) {
  test(`on a desktop a failed start shows a dialog until ${means} ends it`, async (t) => {
    const { env, dataDir, launch } = await bareDesktop(t);
    await damageVault(dataDir);
    const program = launch({ XDG_CURRENT_DESKTOP: "GNOME" });
    const { window } = await eventually("the dialog", () => mainWindow(env));
    await dismiss(env, window, program);
    assert.deepEqual(await program.ended, [1, null], program.log());
    assert.doesNotMatch(program.log(), /CRITICAL/);
  });
}

test("launches no session bus where there is none", async (t) => {
  const { env, launch } = await bareDesktop(t);
  const launcher = join(env.HOME, "dbus-launch");
  await writeFile(launcher, `#!/bin/sh\n: >"$0.ran"\nexit 1\n`, { mode: 0o755 });
  launch({ PATH: env.HOME });
  await eventually("the window", () => mainWindow(env));
  assert.ok(!existsSync(`${launcher}.ran`));
});

test("without a display it says so and creates no vault", async (t) => {
  const { dataDir, launch } = await bareDesktop(t);
  const program = launch({ DISPLAY: undefined });
  assert.deepEqual(await program.ended, [1, null], program.log());
  await eventually("the message", () => program.log().includes("there is no display"));
  assert.ok(!existsSync(dataDir));
});

test("only the tests' build can be automated", async () => {
  const allowsAutomation = async (name) =>
    (await readFile(programPath(name))).includes("webkit_web_context_set_automation_allowed");
  assert.ok(await allowsAutomation("tindrell_desktop_automated"));
  assert.ok(!(await allowsAutomation("tindrell_desktop")));
});
