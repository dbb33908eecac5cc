// A message bus of the test's own, which starts no service by itself, and stand-ins to put on it.

import { once } from "node:events";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { eventually } from "./eventually.js";
import { runTool, startGroup } from "./processes.js";

const CONFIG = fileURLToPath(new URL("bus.conf", import.meta.url));
const MOCK = "org.freedesktop.DBus.Mock";

/** Starts a bus that ends with the test. Its `address` serves for a session or a system bus. */
export async function startBus(t) {
  const args = ["--nofork", "--print-address", `--config-file=${CONFIG}`];
  const daemon = startGroup("dbus-daemon", args, { stdio: ["ignore", "pipe", "ignore"] });
  t.after(daemon.stop);
  const address = String(await once(daemon.child.stdout, "data")).trim();

  /** Calls a method, with arguments and answer in GVariant's text form. */
  async function call(service, path, method, ...values) {
    const target = ["--address", address, "--dest", service, "--object-path", path];
    const command = ["call", ...target, "--method", method, "--", ...values];
    return (await runTool("gdbus", command)).trim();
  }

  async function startMock(service, path, args) {
    const env = { DBUS_SESSION_BUS_ADDRESS: address, DBUS_SYSTEM_BUS_ADDRESS: address };
    const mock = startGroup("/usr/bin/python3", ["-m", "dbusmock", ...args], {
      env,
      stdio: "ignore",
    });
    t.after(mock.stop);
    await eventually(service, () => call(service, path, `${MOCK}.GetCalls`));
    return mock;
  }

  /** A service with one object. `answer` defines a method by its signatures and a line of Python. */
  async function mock(service, path, face = service) {
    const { stop } = await startMock(service, path, [service, path, face]);
    return {
      stop,
      answer: (method, takes, gives, code) =>
        call(
          service,
          path,
          `${MOCK}.AddMethod`,
          face,
          method,
          `'${takes}'`,
          `'${gives}'`,
          `'${code}'`,
        ),
      calls: () => call(service, path, `${MOCK}.GetCalls`),
    };
  }

  /** The login manager, with one session of that id. */
  async function mockLogind(id) {
    const [service, path] = ["org.freedesktop.login1", "/org/freedesktop/login1"];
    await startMock(service, path, ["--template", "logind"]);
    await call(service, path, `${MOCK}.AddSession`, id, "seat0", "1000", "user", "true");
    const setter = `${service}.Session.SetLockedHint`;
    return { lock: () => call(service, `${path}/session/${id}`, setter, "true") };
  }

  async function whileSilent(work) {
    daemon.child.kill("SIGSTOP");
    await work().finally(() => daemon.child.kill("SIGCONT"));
  }

  return { address, call, mock, mockLogind, whileSilent };
}

/**
 * A bus that lets a client in and then never answers it, not even its `Hello`: what a hung bus
 * looks like from outside. `address` is for DBUS_SESSION_BUS_ADDRESS; it ends with the test.
 */
export async function startSilentBus(t) {
  const answers = { AUTH: "REJECTED EXTERNAL", DATA: "OK", NEGOTIATE_UNIX_FD: "AGREE_UNIX_FD" };
  const guid = "0123456789abcdef0123456789abcdef";
  const clients = new Set();
  const server = createServer((client) => {
    clients.add(client);
    let lines = "";
    client.on("data", function listen(chunk) {
      lines += String(chunk).replace(/^\0/, "");
      for (let end; (end = lines.indexOf("\r\n")) >= 0; lines = lines.slice(end + 2)) {
        const [word, mechanism, initial] = lines.slice(0, end).split(" ");
        if (word === "BEGIN") return client.off("data", listen);
        let answer = answers[word] ?? "ERROR";
        if (word === "AUTH" && mechanism === "EXTERNAL") answer = initial ? "OK" : "DATA";
        client.write(`${answer}${answer === "OK" ? ` ${guid}` : ""}\r\n`);
      }
    });
  });
  const path = join(tmpdir(), `tindrell-silent-bus-${process.pid}-${Date.now()}`);
  server.listen(path);
  await once(server, "listening");
  t.after(() => {
    for (const client of clients) client.destroy();
    server.close();
  });
  return { address: `unix:path=${path}` };
}
