// Pairs, tells the test which words it would show, then opens the test's sign-in page and answers
// its content script. The test puts settings.js beside a copy of this file.

import { Extension } from "./protocol.js";
import { name, site, wordTable } from "./settings.js";

const report = (what, value) =>
  fetch(`${site}/${what}`, { method: "POST", body: JSON.stringify(value) });

const port = chrome.runtime.connectNative("app.tindrell.nmh");
const waiting = [];
port.onMessage.addListener((reply) => waiting.shift()(reply));
port.onDisconnect.addListener(() => report("failure", chrome.runtime.lastError?.message));

function send(message) {
  port.postMessage(message);
  return new Promise((done) => waiting.push(done));
}

const extension = new Extension(send, crypto, wordTable);

async function pair() {
  await report("words", (await extension.startPairing(name)).words);
  while ((await extension.confirm()) === "pair_waiting");
  await extension.open();
  await chrome.tabs.create({ url: `${site}/sign-in` });
}

async function credentialFor(origin) {
  const { items } = await extension.request({ type: "query", origin });
  return extension.request({ type: "fill", origin, itemId: items[0].id });
}

const fail = (error) => report("failure", String(error));

chrome.runtime.onMessage.addListener((message, sender, answer) => {
  credentialFor(sender.origin).then(answer, fail);
  return true;
});

pair().catch(fail);
