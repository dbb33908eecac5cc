import { setTimeout as pause } from "node:timers/promises";

/** How long anything may take on a loaded machine before a test gives up on it. */
export const PATIENCE_MS = 120_000;

const POLL_MS = 15;

/** Asks `probe` until it answers something truthy, and returns that. A throw counts as "not yet". */
export async function eventually(what, probe) {
  if (typeof probe !== "function") throw new TypeError("eventually takes a text, then a function");
  const deadline = Date.now() + PATIENCE_MS;
  for (;;) {
    let cause;
    try {
      const result = await probe();
      if (result) return result;
    } catch (error) {
      cause = error;
    }
    if (Date.now() > deadline) throw new Error(`Gave up waiting for ${what}`, { cause });
    await pause(POLL_MS);
  }
}
