// The tests' own processes on a busy machine, where a process's number is soon given to another.

import assert from "node:assert/strict";
import { test } from "node:test";
import { runTool } from "../support/processes.js";

const PROCESSES = new URL("../support/processes.js", import.meta.url).href;

// Says each signal that it hears, in the order that they came.
const LISTENER = `
  for (const signal of ["SIGTERM", "SIGWINCH"]) process.on(signal, () => console.log(signal));
  setInterval(() => {}, 60_000);
  console.log("ready");
`;

// In a process namespace of its own, where the next number can be chosen: the number of a group
// that has ended is given to another test's group, which stopping the first must leave alone.
// A signal sent after the stop comes after anything that the stop sent.
const SCENARIO = `
  import { once } from "node:events";
  import { writeFileSync } from "node:fs";
  import { createInterface } from "node:readline";
  import { startGroup } from "${PROCESSES}";
  const ended = startGroup("true", [], { stdio: "ignore" });
  await ended.ended;
  writeFileSync("/proc/sys/kernel/ns_last_pid", String(ended.pid - 1));
  const other = startGroup("node", ["--eval", ${JSON.stringify(LISTENER)}], { stdio: ["ignore", "pipe", "ignore"] });
  const heard = [];
  const lines = createInterface({ input: other.child.stdout });
  lines.on("line", (line) => heard.push(line));
  await once(lines, "line");
  await ended.stop();
  process.kill(other.pid, "SIGWINCH");
  while (!heard.includes("SIGWINCH")) await once(lines, "line");
  console.log(JSON.stringify({ reused: other.pid === ended.pid, heard: heard.slice(1) }));
  other.child.kill("SIGKILL");
`;

test("stopping a group that has ended signals no group that was given its number since", async () => {
  const unshare = ["--user", "--map-root-user", "--pid", "--fork", "--mount-proc"];
  const script = ["node", "--input-type=module", "--eval", SCENARIO];
  const { reused, heard } = JSON.parse(await runTool("unshare", [...unshare, ...script]));
  assert.ok(reused, "the other group was given the number of the one that ended");
  assert.deepEqual(heard, ["SIGWINCH"]);
});
