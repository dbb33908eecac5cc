// HTTP on loopback: turns messages into plain requests, and plain answers into messages.

import { once } from "node:events";
import http from "node:http";
import http2 from "node:http2";
import { signatureParams } from "./signatures.js";

function parseJson(bytes) {
  try {
    return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
  } catch {
    return undefined;
  }
}

async function readRequest(message, scheme) {
  const chunks = [];
  message.on("data", (chunk) => chunks.push(chunk));
  await once(message, "end");
  const { method, headers, httpVersion } = message;
  const [, path, query] = /^([^?]*)(.*)$/.exec(message.url);
  const rawBody = Buffer.concat(chunks);
  const body = parseJson(rawBody);
  return {
    method,
    url: `${scheme}://${headers[":authority"] ?? headers.host}${message.url}`,
    path,
    query: Object.fromEntries(new URLSearchParams(query)),
    headers: { ...headers },
    rawBody,
    body,
    httpVersion,
    clientPort: message.socket.remotePort,
    deviceId: signatureParams(headers)?.keyid ?? body?.device?.device_id,
  };
}

function breakOff(response) {
  response.writeHead(200, { "content-type": "application/json", "content-length": 2 });
  response.write("{", () => {
    if (response.stream) response.stream.destroy(new Error("answer dropped"));
    else response.socket?.end();
  });
}

function writeAnswer(response, { status, body = "", headers, drop, disconnect }) {
  if (disconnect) return (response.stream?.session ?? response).destroy();
  if (drop) return breakOff(response);
  const bytes = typeof body === "string" || Buffer.isBuffer(body) ? body : JSON.stringify(body);
  response.writeHead(status, { "content-type": "application/json", ...headers });
  response.end(bytes);
}

function createServer(tls) {
  const listener = tls
    ? http2.createSecureServer({ allowHTTP1: true, ...tls })
    : http.createServer();
  // No timer may close a connection under a client, however slow the machine.
  return Object.assign(listener, { keepAliveTimeout: 0, requestTimeout: 0, headersTimeout: 0 });
}

/** Answers each request with `await handle(request)`. Gives `{url, close}`. */
export async function listen({ tls, hostname = "127.0.0.1" }, handle) {
  const scheme = tls ? "https" : "http";
  const listener = createServer(tls);
  const sockets = new Set();
  listener.on("connection", (socket) => {
    sockets.add(socket.setNoDelay());
    socket.on("close", () => sockets.delete(socket));
  });
  listener.on("request", async (message, response) => {
    const request = await readRequest(message, scheme).catch(() => undefined);
    if (!request) return; // The client went away in the middle of its request.
    const answer = await handle(request);
    if (!(response.stream ?? response).destroyed) writeAnswer(response, answer);
  });
  await once(listener.listen(0, "127.0.0.1"), "listening");
  return {
    url: `${scheme}://${hostname}:${listener.address().port}`,
    close() {
      const closed = new Promise((resolve) => listener.close(() => resolve()));
      for (const socket of sockets) socket.destroy();
      return closed;
    },
  };
}
