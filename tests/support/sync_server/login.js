// The two steps of the OPAQUE login.

import * as opaque from "@serenity-kit/opaque";
import { opaqueStep } from "./accounts.js";
import { Refusal, ok } from "./answers.js";
import { enrollDevice, knownDevice, redeemTicket } from "./devices.js";
import * as is from "./shapes.js";
import { now, randomToken, timeText } from "./state.js";

const SESSION_SECONDS = 30 * 24 * 3600;

const decoyKdf = () => ({ alg: "argon2id", m_kib: 65536, t: 3, p: 1, salt: randomToken(16) });
const loginFailed = () => new Refusal(401, "bad_credentials", "login failed");

/** An unknown account gets a decoy answer, which to the client looks like a wrong password. */
function startLogin({ state, opaqueSetup }, { body: { account_id, ke1, device } }) {
  const account = state.accounts[account_id];
  if (account) knownDevice(state, account_id, device);
  const { serverLoginState, loginResponse } = opaqueStep(() =>
    opaque.server.startLogin({
      serverSetup: opaqueSetup,
      userIdentifier: account_id,
      registrationRecord: account?.opaque_record,
      startLoginRequest: ke1,
    }),
  );
  const login_id = randomToken(16);
  state.logins[login_id] = { account_id, device, opaque_state: serverLoginState };
  return ok({ login_id, ke2: loginResponse, kdf: account?.kdf ?? decoyKdf() });
}

/** The library would accept one login state twice, so each is taken out before it is used. */
function takeProvenLogin(state, { login_id, ke3 }) {
  const login = state.logins[login_id];
  if (!login) throw loginFailed();
  delete state.logins[login_id];
  try {
    opaque.server.finishLogin({ serverLoginState: login.opaque_state, finishLoginRequest: ke3 });
  } catch {
    throw loginFailed();
  }
  return login;
}

function finishLogin({ state, options }, { body }) {
  const login = takeProvenLogin(state, body);
  const device = enrollDevice(state, login.account_id, login.device);
  device.approved ||= redeemTicket(state, device, body.ticket) || !options.requireApproval;
  if (!device.approved) return ok({ status: "pending_approval", session: null, expires_at: null });
  const session = randomToken();
  const expires_at = now(state) + SESSION_SECONDS;
  state.sessions[session] = { device_id: device.device_id, expires_at };
  return ok({ status: "ok", session, expires_at: timeText(expires_at) });
}

export const loginRoutes = {
  "POST /v1/auth/login/start": {
    unsigned: true,
    body: is.record({ account_id: is.uuid, ke1: is.bytes(96), device: is.deviceEnroll }),
    run: startLogin,
  },
  "POST /v1/auth/login/finish": {
    unsigned: true,
    body: is.record({
      login_id: is.text,
      ke3: is.bytes(64),
      totp: is.optional(is.text),
      ticket: is.optional(is.text),
    }),
    run: finishLogin,
  },
};
