// The stand-in sync server as a program, for C++ tests and benchmarks:
//
//   node tests/support/sync_server/main.js ['{"registration": "open"}']
//
// The options are those of index.js; `tls.key` and `tls.cert` are PEM texts or paths of PEM files.
// It prints its URL on one line and exits when its standard input closes.
//
// POST <url>/control/<command> takes a JSON object and answers JSON. It is neither logged nor
// subject to faults. A fault takes `match` (such as "PUT /v1/vaults/*/items/*"), optionally `times`
// (1), `skip` and `device`, and answers {id}. A `path` is a list of keys; no `value` deletes.
//
//   fail     {match, status, code, message}     state            {path}
//   drop     {match, served, silent}            set              {path, value}
//   answer   {match, status, body, headers}     options          {<option>: value}
//   rewrite  {match, path, value}               approve, revoke  {device}
//   hold     {match, served}                    expire-sessions
//   reached  {id}  waits until it holds one     advance-clock    {seconds}
//   release  {id}                               requests         {match}
//   clear          removes all faults           wait             {match, from, answered}
//                                               violations

import { readFileSync } from "node:fs";
import { startSyncServer } from "./index.js";

const pem = (source) => (source.includes("-----BEGIN") ? source : readFileSync(source, "utf8"));

const options = JSON.parse(process.argv[2] ?? "{}");
if (options.tls) {
  options.tls = { ...options.tls, key: pem(options.tls.key), cert: pem(options.tls.cert) };
}

const server = await startSyncServer(options);
console.log(server.url);
process.stdin.on("end", () => process.exit(0)).resume();
