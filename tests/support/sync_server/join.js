// The rendezvous between a joining device and an approving one: waiting, then hello, then sealed.

import { created, noContent, notFound, ok } from "./answers.js";
import * as is from "./shapes.js";
import { live, now, randomToken } from "./state.js";

const JOIN_SECONDS = 300;

function createJoin({ state }, { body: { device } }) {
  const rendezvous_id = randomToken(16);
  const read_token = randomToken();
  const expires_at = now(state) + JOIN_SECONDS;
  state.joins[rendezvous_id] = { device, read_token, expires_at, state: "waiting" };
  return created({ rendezvous_id, read_token, expires_at });
}

/** A rendezvous that has expired, or that the caller may not use now, looks like an unknown one. */
function findJoin(state, { rendezvous }, mayUse) {
  const join = live(state, state.joins, rendezvous);
  if (!join || !mayUse(join)) throw notFound("rendezvous");
  return join;
}

function pollJoin(server, { params, headers }) {
  const isReader = (join) => join.read_token === headers["qx-join-token"];
  const { state, sender_pub, bundle, expires_at } = findJoin(server.state, params, isReader);
  return ok({ state, sender_pub, bundle, expires_at });
}

function sayHello({ state }, { params, body, device }) {
  const join = findJoin(state, params, (found) => found.state === "waiting");
  Object.assign(join, { state: "hello", sender_pub: body.sender_pub, approver: device.device_id });
  return ok({ device: join.device, expires_at: join.expires_at });
}

function putBundle({ state }, { params, body, device }) {
  const saidHello = (join) => join.state === "hello" && join.approver === device.device_id;
  Object.assign(findJoin(state, params, saidHello), { state: "sealed", bundle: body.bundle });
  return noContent();
}

export const joinRoutes = {
  "POST /v1/join": {
    unsigned: true,
    body: is.record({ device: is.deviceEnroll }),
    run: createJoin,
  },
  "GET /v1/join/:rendezvous": { unsigned: true, header: "qx-join-token", run: pollJoin },
  "POST /v1/join/:rendezvous/hello": {
    body: is.record({ sender_pub: is.bytes(32) }),
    run: sayHello,
  },
  "PUT /v1/join/:rendezvous/bundle": {
    body: is.record({ bundle: is.hpkeEnvelope }),
    run: putBundle,
  },
};
