// The time to the first screen and the memory of all processes, beside an empty WebKitGTK window.

import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as pause } from "node:timers/promises";
import { startDisplay } from "../tests/support/display.js";
import { eventually } from "../tests/support/eventually.js";
import { NO_TPM, programPath } from "../tests/support/headless.js";
import { startGroup } from "../tests/support/processes.js";
import { median, report } from "./support/report.js";

const ROUNDS = 7;
const LIMIT = 1.3;
const SETTLE_MS = 1500;
// A run of pixels in the colour of the first screen's button, as the frame buffer stores them.
const BUTTON = Buffer.from("4f6019ff".repeat(64), "hex");

/** The proportional set size, in MiB, of a process and its descendants. */
function memory(pid) {
  const read = (file) => readFileSync(`/proc/${pid}/${file}`, "utf8");
  const own = Number(read("smaps_rollup").match(/^Pss:\s+(\d+)/m)[1]) / 1024;
  const children = readdirSync(`/proc/${pid}/task`).flatMap(
    (thread) => read(`task/${thread}/children`).match(/\d+/g) ?? [],
  );
  return children.reduce((sum, child) => sum + memory(child), own);
}

async function measure(name, home) {
  const display = await startDisplay(["-fbdir", home]);
  const env = {
    HOME: home,
    DISPLAY: display.name,
    XDG_RUNTIME_DIR: home,
    TINDRELL_TPM: NO_TPM,
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
  };
  const start = performance.now();
  const program = startGroup(programPath(name), [], { env, stdio: "ignore" });
  const frame = join(home, "Xvfb_screen0");
  await eventually("the first screen", () => readFileSync(frame).includes(BUTTON));
  const time = performance.now() - start;
  await pause(SETTLE_MS);
  const size = memory(program.child.pid);
  await program.stop();
  await display.stop();
  return { time, size };
}

const home = mkdtempSync(join(tmpdir(), "tindrell-"));
const [ours, floors] = [[], []];
for (let round = 0; round < ROUNDS; round++) {
  ours.push(await measure("tindrell_desktop", home));
  floors.push(await measure("bench_window", home));
}
rmSync(home, { recursive: true, maxRetries: 5 });

const medians = (key) => [ours, floors].map((runs) => median(runs.map((run) => run[key])));
report("window: time to the first screen", ...medians("time"), LIMIT);
report("window: memory of all processes (PSS)", ...medians("size"), LIMIT, "MiB");
