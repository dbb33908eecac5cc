// The honest server: finds a request's endpoint, checks everything it carries, and runs it.
//
// A route is `{run}` and what it takes: `body` and `query` shapes, one extra `header`, and whether
// it is `unsigned`. `run` never waits, so each request acts on the state as one step.

import { accountRoutes } from "./accounts.js";
import { Refusal, Violation, badRequest } from "./answers.js";
import { deviceRoutes } from "./devices.js";
import { joinRoutes } from "./join.js";
import { loginRoutes } from "./login.js";
import * as is from "./shapes.js";
import { authenticate, refuseSignature } from "./signatures.js";
import { vaultRoutes } from "./vaults.js";

const EXTRA_HEADERS = ["if-match", "qx-join-token"];
const NO_QUERY = is.record({});

const ROUTES = [accountRoutes, loginRoutes, deviceRoutes, joinRoutes, vaultRoutes]
  .flatMap(Object.entries)
  .map(([line, route]) => [new RegExp(`^${line.replace(/:(\w+)/g, "(?<$1>[^/]+)")}$`), route]);

function findRoute({ method, path }) {
  for (const [pattern, route] of ROUTES) {
    const match = pattern.exec(`${method} ${path}`);
    if (match) return { route, params: { ...match.groups } };
  }
  throw badRequest("no such endpoint");
}

function checkAddress(route, params, query) {
  for (const [name, id] of Object.entries(params)) {
    (name === "rendezvous" ? is.bytes(16) : is.uuid)(id, `the ${name} id`);
  }
  (route.query ?? NO_QUERY)(query, "query");
}

function checkHeaders(route, headers) {
  for (const name of EXTRA_HEADERS) {
    const wanted = route.header === name;
    if (wanted !== Object.hasOwn(headers, name)) {
      throw badRequest(`the ${name} header is ${wanted ? "missing" : "out of place"}`);
    }
  }
  const type = route.body ? "application/json" : undefined;
  if (headers["content-type"] !== type)
    throw badRequest(`content-type must be ${type ?? "absent"}`);
}

function checkBody(route, { body, rawBody }) {
  if (route.body) route.body(body, "body");
  else if (rawBody.length > 0) throw badRequest("this endpoint takes no body");
}

async function runRoute(server, request) {
  const { route, params } = findRoute(request);
  checkAddress(route, params, request.query);
  checkHeaders(route, request.headers);
  checkBody(route, request);
  if (route.unsigned) refuseSignature(request);
  const device = route.unsigned ? undefined : await authenticate(server, request);
  // Copies both ways, so that the log, the state and a held or rewritten answer share nothing.
  const body = structuredClone(request.body);
  return structuredClone(route.run(server, { ...request, body, params, device }));
}

/** The honest answer to a request. */
export async function serve(server, request) {
  try {
    return await runRoute(server, request);
  } catch (error) {
    if (!(error instanceof Refusal)) throw error;
    if (error instanceof Violation) server.reportViolation(request, error.message);
    return error.answer;
  }
}
