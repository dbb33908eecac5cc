// A query and a fill among 10,000 logins, from the browser's message to tindrell_nmh's answer.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

import { pairedBrowser } from "../tests/support/browser.js";
import { PASSWORD, programPath, startDevice } from "../tests/support/headless.js";
import { median, report } from "./support/report.js";

const ROUNDS = 21;
const LIMIT = 2.3;
const origin = "https://site5000.example";

const vault = spawn(programPath("bench_bridge"), { stdio: ["pipe", "pipe", "inherit"] });
const lines = createInterface({ input: vault.stdout })[Symbol.asyncIterator]();
const nextLine = async () => (await lines.next()).value;

const device = await startDevice(null, { env: { TINDRELL_DATA_DIR: await nextLine() } });
await device.call("unlock", { masterPassword: PASSWORD, secretKey: await nextLine() });
const browser = await pairedBrowser(null, device);
const { items } = await browser.request({ type: "query", origin });

for (const [type, expected] of Object.entries({ query: "identities", fill: "credential" })) {
  const [measured, floors] = [[], []];
  for (let round = 0; round < ROUNDS; round++) {
    const start = performance.now();
    const reply = await browser.request({ type, origin, itemId: items[0].id });
    measured.push(performance.now() - start);
    assert.equal(reply.type, expected);
    vault.stdin.write("\n");
    floors.push(Number(await nextLine()));
  }
  report(`browser ${type} among 10,000 items`, median(measured), median(floors), LIMIT);
}

await browser.close();
await device.dispose();
vault.stdin.end();
