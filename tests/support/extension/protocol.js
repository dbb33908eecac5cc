// The extension's side of the bridge protocol, on WebCrypto alone, so that the same file runs in a
// real browser and under Node (see ../browser.js).

const FROM_BROWSER = 1;
const FROM_DESKTOP = 2;
const PROOF = 3;

const utf8 = (text) => new TextEncoder().encode(text);
const join = (...parts) => Uint8Array.from(parts.flatMap((part) => [...part]));
const toBase64 = (bytes) => btoa(Array.from(bytes, (byte) => String.fromCharCode(byte)).join(""));
const fromBase64 = (text) => Uint8Array.from(atob(text), (char) => char.charCodeAt(0));

function gcm(direction, counter, label) {
  const iv = new Uint8Array(12);
  iv[0] = direction;
  new DataView(iv.buffer).setBigUint64(4, BigInt(counter));
  return { name: "AES-GCM", iv, additionalData: utf8(label) };
}

function expect(reply, type) {
  if (reply.t !== type) throw new Error(`expected "${type}", got ${JSON.stringify(reply)}`);
  return reply;
}

export class Extension {
  /** `{id, key, words}`, from `startPairing` or from an earlier extension. */
  pairing = null;

  #crypto;
  #wordTable;
  #session = null;

  /** `send` takes an outer message and resolves to its reply. */
  constructor(send, crypto, wordTable) {
    this.send = send;
    this.#crypto = crypto;
    this.#wordTable = wordTable;
  }

  /** Asks to pair. The user has yet to decide when this resolves to the pairing. */
  async startPairing(name) {
    const { subtle } = this.#crypto;
    const ours = await subtle.generateKey({ name: "X25519" }, false, ["deriveBits"]);
    const ourPublic = new Uint8Array(await subtle.exportKey("raw", ours.publicKey));
    const reply = await this.send({ t: "pair_init", pub: toBase64(ourPublic), name });
    const theirPublic = fromBase64(expect(reply, "pair_started").pub);
    const theirs = await subtle.importKey("raw", theirPublic, { name: "X25519" }, true, []);

    const secret = await subtle.deriveBits(
      { name: "X25519", public: theirs },
      ours.privateKey,
      256,
    );
    const transcript = join(utf8("tindrell/v1/pair"), ourPublic, theirPublic);
    const salt = await subtle.digest("SHA-256", transcript);
    const fingerprint = await this.#hkdf(secret, salt, "tindrell/v1/pair/fingerprint", 6);
    this.pairing = {
      id: reply.pairing_id,
      key: await this.#hkdf(secret, salt, "tindrell/v1/pair/key", 32),
      words: Array.from(fingerprint, (byte) => this.#wordTable[byte]),
    };
    return this.pairing;
  }

  /** Resolves to "pair_waiting", "pair_done" or an error code. */
  async confirm({ id, key, proven = id } = this.pairing) {
    const cipher = gcm(PROOF, 0, "tindrell/v1/pair/confirm");
    const proof = await this.#encrypt(key, cipher, proven);
    const reply = await this.send({ t: "pair_confirm", pairing_id: id, proof });
    return reply.code ?? reply.t;
  }

  async open({ id, key } = this.pairing) {
    const nonce = this.#crypto.getRandomValues(new Uint8Array(16));
    const reply = await this.send({ t: "open", pairing_id: id, nonce: toBase64(nonce) });
    const salt = join(nonce, fromBase64(expect(reply, "opened").nonce));
    const sessionKey = await this.#hkdf(key, salt, "tindrell/v1/session", 32);
    this.#session = { key: sessionKey, sent: 0, received: 0 };
  }

  /** The session's next outer message, not yet sent. */
  async seal(plaintext) {
    const n = this.#session.sent++;
    const cipher = gcm(FROM_BROWSER, n, "tindrell/v1/msg");
    return { t: "msg", n, c: await this.#encrypt(this.#session.key, cipher, plaintext) };
  }

  /** The plaintext of the session's next reply. */
  async unseal(reply) {
    const n = this.#session.received++;
    if (expect(reply, "msg").n !== n) throw new Error(`reply ${reply.n} came in place of ${n}`);
    const cipher = gcm(FROM_DESKTOP, n, "tindrell/v1/msg");
    const key = await this.#aesKey(this.#session.key);
    const plaintext = await this.#crypto.subtle.decrypt(cipher, key, fromBase64(reply.c));
    return new TextDecoder().decode(plaintext);
  }

  /** Sends an inner request, such as `{type: "query", origin}`, and resolves to the inner reply. */
  async request(body) {
    const rid = `request ${this.#session.sent}`;
    const reply = await this.send(await this.seal(JSON.stringify({ rid, body })));
    const opened = JSON.parse(await this.unseal(reply));
    if (opened.rid !== rid) throw new Error(`got the reply to ${opened.rid} for ${rid}`);
    return opened.body;
  }

  async #hkdf(secret, salt, label, size) {
    const { subtle } = this.#crypto;
    const key = await subtle.importKey("raw", secret, "HKDF", false, ["deriveBits"]);
    const hkdf = { name: "HKDF", hash: "SHA-256", salt, info: utf8(label) };
    return new Uint8Array(await subtle.deriveBits(hkdf, key, size * 8));
  }

  #aesKey(key) {
    return this.#crypto.subtle.importKey("raw", key, "AES-GCM", false, ["encrypt", "decrypt"]);
  }

  async #encrypt(key, cipher, text) {
    const sealed = await this.#crypto.subtle.encrypt(cipher, await this.#aesKey(key), utf8(text));
    return toBase64(new Uint8Array(sealed));
  }
}
