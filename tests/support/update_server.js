// A distributor for tests: a minisign key pair, scripts/release, and an HTTPS server on loopback.

import { execFileSync } from "node:child_process";
import { once } from "node:events";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { fileURLToPath } from "node:url";

const RELEASE = fileURLToPath(new URL("../../scripts/release", import.meta.url));

class UpdateServer {
  /** What is served: `{manifest, bytes}`. Either may be a function of the response instead. */
  published = null;
  /** The path of every request so far. */
  requests = [];

  #folder = mkdtempSync(join(tmpdir(), "tindrell-updates-"));
  #server;

  async start() {
    this.publicKey = this.makeKey("distributor");
    const request = "req -x509 -newkey ed25519 -nodes -keyout key.pem -out cert.pem -subj /CN=test";
    this.#run("openssl", ...request.split(" "), "-addext", "subjectAltName=IP:127.0.0.1");
    const tls = { key: this.#read("key.pem"), cert: this.#read("cert.pem") };
    this.#server = createServer(tls, ({ url }, response) => this.#serve(url, response));
    await once(this.#server.listen(0, "127.0.0.1"), "listening");
    this.endpoint = `https://127.0.0.1:${this.#server.address().port}/updates/latest.json`;
    return this;
  }

  /** Gives the public key in the form that a build takes. */
  makeKey(name) {
    this.#run("minisign", "-G", "-W", "-p", `${name}.pub`, "-s", `${name}.key`);
    return this.#read(`${name}.pub`).toString("base64");
  }

  /** Releases two programs, given by their content. `entry` is this platform's in `manifest`. */
  release(version, { desktop, nmh = "nmh", notes = "", key = "distributor" }) {
    const build = mkdtempSync(join(this.#folder, "build-"));
    mkdirSync(join(build, "bin"));
    writeFileSync(join(build, "bin/tindrell_desktop"), desktop);
    writeFileSync(join(build, "bin/tindrell_nmh"), nmh);
    const settings = [
      `CMAKE_PROJECT_VERSION:STATIC=${version}`,
      `TINDRELL_UPDATE_ENDPOINT:STRING=${this.endpoint}`,
      `TINDRELL_UPDATE_PUBLIC_KEY:STRING=${this.publicKey}`,
    ];
    writeFileSync(join(build, "CMakeCache.txt"), settings.join("\n"));
    this.#run(RELEASE, build, `${key}.key`, notes);

    const manifest = JSON.parse(readFileSync(join(build, "release/latest.json"), "utf8"));
    const [entry] = Object.values(manifest.platforms);
    return { manifest, entry, bytes: readFileSync(join(build, "release", basename(entry.url))) };
  }

  /** A signature of any bytes, as the manifest carries it. */
  sign(bytes, comment, ...options) {
    writeFileSync(join(this.#folder, "file"), bytes);
    this.#run("minisign", "-S", "-s", "distributor.key", "-m", "file", "-t", comment, ...options);
    return this.#read("file.minisig").toString("base64");
  }

  /** The environment that points a test build of the program here. */
  get env() {
    return {
      TINDRELL_TEST_UPDATE_ENDPOINT: this.endpoint,
      TINDRELL_TEST_UPDATE_KEY: this.publicKey,
      TINDRELL_TEST_UPDATE_ROOTS: String(this.#read("cert.pem")),
    };
  }

  close() {
    this.#server.close();
    this.#server.closeAllConnections();
    rmSync(this.#folder, { recursive: true, force: true });
  }

  #serve(path, response) {
    this.requests.push(path);
    const content = this.published?.[path === "/updates/latest.json" ? "manifest" : "bytes"];
    if (typeof content === "function") content(response);
    else if (!content) response.writeHead(404).end("not found");
    else response.end(Buffer.isBuffer(content) ? content : JSON.stringify(content));
  }

  #run(program, ...args) {
    execFileSync(program, args, { cwd: this.#folder, stdio: "pipe" });
  }

  #read(name) {
    return readFileSync(join(this.#folder, name));
  }
}

export async function startUpdateServer(t) {
  const server = await new UpdateServer().start();
  t.after(() => server.close());
  return server;
}
