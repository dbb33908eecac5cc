// The commands behind POST /control/<name>; main.js lists them.

import { errorAnswer, ok } from "./answers.js";

const PREFIX = "/control/";

const isControl = (request) => request.path.startsWith(PREFIX);

/** Sets the value at a path of keys; undefined deletes it. */
function setAt(root, path, value) {
  const parent = path.slice(0, -1).reduce((node, key) => node[key], root);
  if (value === undefined) delete parent[path.at(-1)];
  else parent[path.at(-1)] = value;
}

const getAt = (root, path = []) => path.reduce((node, key) => node?.[key], root) ?? null;
const logEntry = ({ rawBody, ...request }) => ({ ...request, text: rawBody.toString() });

function commandsFor(server) {
  const rules = [];
  const remember = (rule) => ({ id: rules.push(rule) - 1 });
  return {
    fail: ({ match, ...options }) => remember(server.fail(match, options)),
    drop: ({ match, ...options }) => remember(server.drop(match, options)),
    hold: ({ match, ...options }) => remember(server.hold(match, options)),
    answer: ({ match, status = 200, body, headers, ...options }) =>
      remember(server.answer(match, { status, body, headers }, options)),
    rewrite: ({ match, path, value, ...options }) =>
      remember(server.rewrite(match, (body) => setAt(body, path, value), options)),
    reached: async ({ id }) => logEntry(await rules[id].reached),
    release: ({ id }) => rules[id].release(),
    clear: () => server.clearFaults(),
    approve: ({ device }) => server.approve(device),
    revoke: ({ device }) => server.revoke(device),
    "expire-sessions": () => server.expireSessions(),
    "advance-clock": ({ seconds }) => server.advanceClock(seconds),
    options: (options) => void Object.assign(server.options, options),
    state: ({ path }) => getAt(server.state, path),
    set: ({ path, value }) => setAt(server.state, path, value),
    requests: ({ match = "**" }) => server.requestsTo(match).map(logEntry),
    wait: async ({ match, ...options }) => logEntry(await server.waitForRequest(match, options)),
    violations: () => server.violations,
  };
}

/** Answers control requests, and gives undefined for any other. */
export function controlEndpoint(server) {
  const commands = commandsFor(server);
  const run = async ({ path, body, rawBody }) => {
    try {
      const command = commands[path.slice(PREFIX.length)];
      if (!command) throw new Error(`no command ${path}`);
      if (rawBody.length > 0 && body === undefined) throw new Error("the body is not JSON");
      return ok(JSON.stringify((await command(body ?? {})) ?? null));
    } catch (error) {
      return errorAnswer(400, "bad_control", error.message);
    }
  };
  return (request) => (isControl(request) ? run(request) : undefined);
}
