// Server information, registration and the account record.

import * as opaque from "@serenity-kit/opaque";
import { Refusal, badRequest, created, notFound, ok } from "./answers.js";
import { enrollDevice, knownDevice } from "./devices.js";
import * as is from "./shapes.js";

/** Runs a step of the OPAQUE library, which throws on a message that does not decode. */
export function opaqueStep(step) {
  try {
    return step();
  } catch (error) {
    throw badRequest(`OPAQUE: ${error.message}`);
  }
}

const isSetupOpen = ({ state, options }) =>
  options.setupOpen && Object.keys(state.accounts).length === 0;

const accountByEmail = (state, email) =>
  Object.values(state.accounts).find((a) => a.email?.toLowerCase() === email.toLowerCase());

function serverInfo(server) {
  const { registration } = server.options;
  return ok({
    version: "1.0.0",
    api: 1,
    single_tenant: registration === null,
    setup_open: isSetupOpen(server),
    min_client: "1.0.0",
    registration,
  });
}

function checkSetupToken(server, token) {
  const { setupCode, registration, invites } = server.options;
  if (isSetupOpen(server)) {
    if (token !== setupCode) throw new Refusal(403, "bad_setup_token", "wrong setup code");
  } else if (registration === null) {
    throw new Refusal(403, "registration_closed", "this server takes no new accounts");
  } else if (registration === "invite" && !invites.includes(token)) {
    throw new Refusal(403, "bad_invite", "wrong invite code");
  }
}

function checkMayRegister(server, { setup_token, email, account_id }) {
  checkSetupToken(server, setup_token);
  if (server.state.accounts[account_id] || (email && accountByEmail(server.state, email))) {
    throw new Refusal(409, "account_exists", "this account already exists");
  }
}

function startSetup(server, { body }) {
  checkMayRegister(server, body);
  const { registrationResponse } = opaqueStep(() =>
    opaque.server.createRegistrationResponse({
      serverSetup: server.opaqueSetup,
      userIdentifier: body.account_id,
      registrationRequest: body.registration_request,
    }),
  );
  return ok({ registration_response: registrationResponse });
}

function finishSetup(server, { body }) {
  const { state, options } = server;
  const { setup_token, opaque_registration_upload, device, ...account } = body;
  checkMayRegister(server, body);
  knownDevice(state, account.account_id, device);
  state.accounts[account.account_id] = {
    ...account,
    is_admin: isSetupOpen(server),
    opaque_record: opaque_registration_upload,
  };
  options.invites = options.invites.filter((code) => code !== setup_token);
  enrollDevice(state, account.account_id, device).approved = true;
  return created({ account_id: account.account_id });
}

function findAccount(state, { account_id, email }) {
  if (account_id && email) throw badRequest("give an account id or an e-mail address, not both");
  if (account_id) return state.accounts[account_id];
  if (email) return accountByEmail(state, email);
  const accounts = Object.values(state.accounts);
  return accounts.length === 1 ? accounts[0] : undefined;
}

function prelogin({ state }, { query }) {
  const account = findAccount(state, query);
  if (!account) throw notFound("account");
  return ok({ account_id: account.account_id, kdf: account.kdf });
}

function getAccount({ state }, { device }) {
  const { opaque_record, ...account } = state.accounts[device.account_id];
  return ok(account);
}

const applicant = { setup_token: is.text, email: is.nullable(is.text), account_id: is.uuid };

export const accountRoutes = {
  "GET /v1/server-info": { unsigned: true, run: serverInfo },
  "POST /v1/setup/start": {
    unsigned: true,
    body: is.record({ ...applicant, registration_request: is.bytes(32) }),
    run: startSetup,
  },
  "POST /v1/setup/finish": {
    unsigned: true,
    body: is.record({
      ...applicant,
      kdf: is.kdfParams,
      opaque_registration_upload: is.bytes(192),
      enc_pk: is.bytes(32),
      sig_pk: is.bytes(32),
      wrapped_keyset: is.symmetricEnvelope,
      device: is.deviceEnroll,
    }),
    run: finishSetup,
  },
  "GET /v1/auth/prelogin": {
    unsigned: true,
    query: is.record({ account_id: is.optional(is.uuid), email: is.optional(is.text) }),
    run: prelogin,
  },
  "GET /v1/account": { run: getAccount },
};
