// The real window with 10,000 items: how soon the list shows, and how fast a search redraws it.

import { startDevice } from "../tests/support/headless.js";
import { Key, openWindow } from "../tests/support/window.js";
import { median, report } from "./support/report.js";

const ITEMS = 10_000;
const ROUNDS = 5;
const LIST_BUDGET_MS = 500;
const KEYSTROKE_BUDGET_MS = 50;
const SEARCH = "site 123";

async function fillVault(device) {
  await device.createVault();
  const login = (n) => ({
    title: `Site ${n}`,
    username: `user${n}@example.com`,
    password: `a password of the usual length ${n}`,
    urls: [`https://site${n}.example.com/login`],
    tags: [`group ${n % 20}`],
  });
  await Promise.all(Array.from({ length: ITEMS }, (_, n) => device.saveLogin(login(n))));
  await device.quit();
}

// Runs in the page. Each span ends once the frame that shows its result has been painted.
function installTimers() {
  const timings = (window.timings = { list: [], keystroke: [] });
  const afterPaint = (samples, start) =>
    requestAnimationFrame(() => setTimeout(() => samples.push(performance.now() - start)));

  const send = window.fetch;
  window.fetch = async (address, options) => {
    const response = await send(address, options);
    if (!address.endsWith("/unlock")) return response;
    const answered = performance.now();
    new MutationObserver((_, observer) => {
      if (!document.querySelector(".qx-item")) return;
      observer.disconnect();
      afterPaint(timings.list, answered);
    }).observe(document.body, { childList: true, subtree: true });
    return response;
  };

  const onKey = ({ target, timeStamp }) =>
    target.type === "search" && afterPaint(timings.keystroke, timeStamp);
  addEventListener("keydown", onKey, true);
}

// Every lock gives the page a new view, so each round installs the timers afresh and keeps what
// the last page measured.
async function measure(app) {
  const keys = [...SEARCH, ...Array(SEARCH.length).fill(Key.Backspace)];
  const recorded = (name, count) =>
    app.waitFor((name, count) => window.timings[name].length === count, name, count);

  const all = { list: [], keystroke: [] };
  for (let round = 0; round < ROUNDS; round++) {
    // The page that was locked may still show the unlock screen for a moment before it goes.
    await app.waitFor(
      () => !window.timings && document.body.innerText.includes("Unlock your vault"),
    );
    await app.run(installTimers);
    await app.unlock();
    await recorded("list", 1);
    for (const [position, key] of keys.entries()) {
      await app.press(key);
      await recorded("keystroke", position + 1);
    }
    const { list, keystroke } = await app.run(() => window.timings);
    all.list.push(...list);
    all.keystroke.push(...keystroke);
    await app.click("Lock");
  }
  return all;
}

const device = await startDevice(null);
let app;
try {
  await fillVault(device);
  app = await openWindow(null, { home: device.home });
  const { list, keystroke } = await measure(app);
  const slowest = keystroke.sort((a, b) => a - b)[Math.floor(keystroke.length * 0.95)];
  report("page: 10,000 items listed after unlock", median(list), LIST_BUDGET_MS, 1);
  report("page: search keystroke, median", median(keystroke), KEYSTROKE_BUDGET_MS, 1);
  report("page: search keystroke, 95th percentile", slowest, KEYSTROKE_BUDGET_MS, 1);
} finally {
  await app?.close();
  await device.dispose();
}
