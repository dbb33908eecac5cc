// An account on a stand-in server, and the computers that come to it.

import assert from "node:assert/strict";
import { PASSWORD, startDevice } from "./headless.js";
import { pngOf, scan } from "./pictures.js";
import { SETUP_CODE, startSyncServer } from "./sync_server/index.js";

/** A server that fails the test if any client breaks the protocol. */
export async function startServer(t, options) {
  const server = await startSyncServer(options);
  t.after(async () => {
    await server.close();
    assert.deepEqual(server.violations, []);
  });
  return server;
}

export const startComputer = (t, name, options) =>
  startDevice(t, { env: { TINDRELL_DEVICE_NAME: name, TINDRELL_DEVICE_KEY: "file" }, ...options });

/** The arguments of `create_account` for the first account of `server`. */
export const newAccount = (server, changes) => ({
  serverUrl: server.url,
  pins: "",
  setupCode: SETUP_CODE,
  email: "ada@example.com",
  masterPassword: PASSWORD,
  ...changes,
});

/** A server whose one account is unlocked on the computer `first`, started with `options`. */
export async function startAccount(t, options) {
  const server = await startServer(t);
  const first = await startComputer(t, "Study", options);
  const secretKey = await first.call("create_account", newAccount(server));
  return { server, first, secretKey, accountId: Object.keys(server.state.accounts)[0] };
}

/** The text in the QR image of a data URL. */
export const codeIn = (dataUrl) => scan(pngOf(dataUrl));

export const finishSetup = (device) => device.call("finish_setup", { masterPassword: PASSWORD });

export const titlesOn = async (device) => (await device.call("list_items")).map((i) => i.title);
