// Interception of requests, and the common faults built on it.

import { errorAnswer } from "./answers.js";
import { matcher } from "./requests.js";

/** The answer that breaks off after its first bytes, which no client takes for an idle timeout. */
export const DROP = Object.freeze({ drop: true });

/** The answer that closes the connection without a single byte. */
export const DISCONNECT = Object.freeze({ disconnect: true });

function signal() {
  let fire;
  const fired = new Promise((resolve) => (fire = resolve));
  return { fire, fired };
}

export class Faults {
  #rules = new Set();

  /**
   * Lets `handler(request, next)` give the answer to matching requests; `await next()` has the
   * request served and gives its answer. Takes the next `times` matches after `skip` of them, only
   * from the `device` with that id if given. Of two rules that match, the older wraps the newer.
   */
  intercept(match, handler, { times = 1, skip = 0, device } = {}) {
    const matches = matcher(match);
    const rule = { handler, hits: 0, remove: () => void this.#rules.delete(rule) };
    rule.takes = (request) => {
      if (rule.hits >= times || (device && request.deviceId !== device)) return false;
      return matches(request) && skip-- <= 0;
    };
    this.#rules.add(rule);
    return rule;
  }

  /** Gives a canned `{status, body, headers}` without serving the request. */
  answer(match, canned, options) {
    return this.intercept(match, () => ({ status: 200, ...canned }), options);
  }

  /** Gives an error answer without serving the request. */
  fail(match, { status = 500, code = "injected", message = "injected fault", ...options } = {}) {
    return this.answer(match, errorAnswer(status, code, message), options);
  }

  /** Serves the request (unless `served` is false) and loses the answer, if `silent` all of it. */
  drop(match, { served = true, silent = false, ...options } = {}) {
    const lose = async (_, next) => {
      if (served) await next();
      return silent ? DISCONNECT : DROP;
    };
    return this.intercept(match, lose, options);
  }

  /** Lies: `change(body, request)` edits the body of a success in place, or returns another. */
  rewrite(match, change, options) {
    const lie = async (request, next) => {
      const answer = await next();
      if (answer.status !== 200 && answer.status !== 201) return answer;
      return { ...answer, body: (await change(answer.body, request)) ?? answer.body };
    };
    return this.intercept(match, lie, options);
  }

  /**
   * Stalls the request, or with `served` its answer, until the rule's `release()`. The rule's
   * `reached` resolves with the first request that is held.
   */
  hold(match, { served = false, ...options } = {}) {
    const [arrival, release] = [signal(), signal()];
    const stall = async (request, next) => {
      const answer = served ? await next() : undefined;
      arrival.fire(request);
      await release.fired;
      return answer ?? next();
    };
    const rule = this.intercept(match, stall, options);
    return Object.assign(rule, { reached: arrival.fired, release: release.fire });
  }

  /** Removes every rule and releases what they hold. */
  clearFaults() {
    for (const rule of this.#rules) rule.release?.();
    this.#rules.clear();
  }

  /** The answer to a request that passes through the rules on its way to `serve()`. */
  async throughFaults(request, serve, rules = [...this.#rules]) {
    const index = rules.findIndex((rule) => this.#rules.has(rule) && rule.takes(request));
    if (index < 0) return serve();
    rules[index].hits += 1;
    const next = () => this.throughFaults(request, serve, rules.slice(index + 1));
    return rules[index].handler(request, next);
  }
}
