// An account's devices, and the one-use tickets that approve a new one at its first login.

import { createHash, randomUUID } from "node:crypto";
import { Refusal, created, noContent, notFound, ok } from "./answers.js";
import * as is from "./shapes.js";
import { live, now, randomToken, timeText } from "./state.js";

const TICKET_SECONDS = 600;

export function refuseRevoked(device) {
  if (device.revoked_at) throw new Refusal(403, "device_revoked", "this device was removed");
}

/** The stored device that presents itself as `enroll`, if any. Refuses one that may not log in. */
export function knownDevice(state, accountId, enroll) {
  const device = state.devices[enroll.device_id];
  if (!device) return undefined;
  refuseRevoked(device);
  if (device.account_id !== accountId || device.p256_pk !== enroll.p256_pk) {
    throw new Refusal(403, "device_mismatch", "this device id has another key or account");
  }
  return device;
}

/** The stored device; one that is new waits for approval. */
export function enrollDevice(state, accountId, enroll) {
  state.devices[enroll.device_id] = knownDevice(state, accountId, enroll) ?? {
    ...enroll,
    account_id: accountId,
    approved: false,
    revoked_at: null,
    created_at: timeText(now(state)),
  };
  return state.devices[enroll.device_id];
}

export function revokeDevice(state, device) {
  device.revoked_at ??= timeText(now(state));
}

/** Whether `text` is a ticket that approves `device`. If so, it is used up. */
export function redeemTicket(state, device, text) {
  const id = Object.keys(state.tickets).find((key) => state.tickets[key].ticket === text);
  const ticket = live(state, state.tickets, id);
  if (ticket?.account_id !== device.account_id) return false;
  const digest = createHash("sha256").update(is.decode(device.p256_pk)).digest("base64url");
  if (ticket.device_key_sha256 && ticket.device_key_sha256 !== digest) return false;
  delete state.tickets[id];
  return true;
}

function listDevices({ state }, { device: caller }) {
  return ok(
    Object.values(state.devices)
      .filter((device) => device.account_id === caller.account_id)
      .map(({ account_id, ...info }) => ({
        ...info,
        current: info.device_id === caller.device_id,
      })),
  );
}

function addressedDevice(state, { device: caller, params }) {
  const device = state.devices[params.device];
  if (device?.account_id !== caller.account_id) throw notFound("device");
  return device;
}

function approveDevice({ state }, call) {
  const device = addressedDevice(state, call);
  if (device.revoked_at) throw notFound("device");
  device.approved = true;
  return noContent();
}

function deleteDevice({ state }, call) {
  revokeDevice(state, addressedDevice(state, call));
  return noContent();
}

function createTicket({ state }, { device, body }) {
  const ticket = {
    ticket_id: randomUUID(),
    ticket: randomToken(),
    expires_at: now(state) + TICKET_SECONDS,
  };
  state.tickets[ticket.ticket_id] = { ...ticket, ...body, account_id: device.account_id };
  return created(ticket);
}

function deleteTicket({ state }, { device, params }) {
  const ticket = live(state, state.tickets, params.ticket);
  if (ticket?.account_id !== device.account_id) throw notFound("ticket");
  delete state.tickets[params.ticket];
  return noContent();
}

export const deviceRoutes = {
  "GET /v1/devices": { run: listDevices },
  "POST /v1/devices/:device/approve": { run: approveDevice },
  "DELETE /v1/devices/:device": { run: deleteDevice },
  "POST /v1/devices/tickets": {
    body: is.record({ device_key_sha256: is.optional(is.bytes(32)) }),
    run: createTicket,
  },
  "DELETE /v1/devices/tickets/:ticket": { run: deleteTicket },
};
