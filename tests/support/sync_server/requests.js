// The request log, and how tests name the requests they mean.

const WAIT_MS = 120_000;

/**
 * A predicate over requests. `match` is one already, or a RegExp or a pattern over "METHOD /path"
 * (without the query). In a pattern `*` stands for the method or one segment, `**` for anything.
 */
export function matcher(match) {
  if (typeof match === "function") return match;
  const wildcard = (stars) => (stars === "**" ? ".*" : "[^/ ]+");
  const pattern =
    match instanceof RegExp ? match : new RegExp(`^${match.replace(/\*\*?/g, wildcard)}$`);
  return ({ method, path }) => pattern.test(`${method} ${path}`);
}

export class RequestLog {
  entries = [];
  #watchers = new Set();

  add(request) {
    this.entries.push(request);
    this.#notify(request);
  }

  finish(request, answer) {
    Object.assign(request, { answer, status: answer.status });
    this.#notify(request);
  }

  waitFor(match, { from = 0, answered = true, timeoutMs = WAIT_MS } = {}) {
    const matches = matcher(match);
    const wanted = (r) => r.index >= from && (!answered || r.answer) && matches(r);
    const earlier = this.entries.find(wanted);
    if (earlier) return Promise.resolve(earlier);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no request matched ${match}`)), timeoutMs);
      timer.unref();
      const watcher = (request) => {
        if (!wanted(request)) return;
        clearTimeout(timer);
        this.#watchers.delete(watcher);
        resolve(request);
      };
      this.#watchers.add(watcher);
    });
  }

  #notify(request) {
    for (const watcher of this.#watchers) watcher(request);
  }
}
