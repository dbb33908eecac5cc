// TCP ports that a test can hand to a program that binds them later.
//
// A port that the kernel picked as free may be picked again, for another process, before the
// first one binds it. These ports come from below the range that the kernel picks from, and each
// is claimed by an abstract socket named after it: the claim holds among all the tests on the
// machine, and ends with the process that made it, however that process ends.

import { once } from "node:events";
import { readFile } from "node:fs/promises";
import { randomInt } from "node:crypto";
import { createServer } from "node:net";

const LOWEST = 20_000;
const TRIES = 1_000;

/** Listens on `address`, or resolves to null where another holds it. */
function listen(...address) {
  const server = createServer();
  return new Promise((resolve, reject) => {
    server.once("error", (error) => (error.code === "EADDRINUSE" ? resolve(null) : reject(error)));
    server.listen(...address, () => resolve(server));
  });
}

async function firstPickedByKernel() {
  const range = await readFile("/proc/sys/net/ipv4/ip_local_port_range", "utf8");
  return parseInt(range);
}

/** Claims a port that no other test holds and no program listens on. `release` gives it back. */
export async function reservePort() {
  const highest = (await firstPickedByKernel()) - 1;
  for (let tries = 0; tries < TRIES; tries++) {
    const port = randomInt(LOWEST, highest + 1);
    const claim = await listen(`\0tindrell-tests-port-${port}`);
    if (!claim) continue;
    const probe = await listen(port, "127.0.0.1");
    if (probe) {
      await once(probe.close(), "close");
      claim.unref();
      return { port, release: () => claim.close() };
    }
    claim.close();
  }
  throw new Error(`No port from ${LOWEST} to ${highest} was free`);
}
