// The web view's walls: who may call commands, and where the page can go.

import assert from "node:assert/strict";
import { once } from "node:events";
import { createServer } from "node:http";
import { test } from "node:test";
import { openVaultWindow } from "../support/desktop.js";

/** A web site that notes what it is asked for. */
async function startSite(t) {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { "Content-Type": "text/html", Connection: "close" }).end("<p>Hello");
  }).listen(0, "127.0.0.1");
  t.after(() => server.close());
  await once(server, "listening");
  return { url: `http://127.0.0.1:${server.address().port}`, requests };
}

test("the view", async (t) => {
  const app = await openVaultWindow(t);
  const site = await startSite(t);

  await t.test("runs no injected script and reaches no web site", async () => {
    await app.run((url) => {
      window.blocked = new Set();
      addEventListener("securitypolicyviolation", (event) => blocked.add(event.effectiveDirective));
      const script = Object.assign(document.createElement("script"), { text: "window.ran = true" });
      document.body.append(script, Object.assign(new Image(), { src: `${url}/picture` }));
      fetch(`${url}/fetch`).catch(() => {});
    }, site.url);
    await app.waitFor(() => window.blocked.size >= 3);
    assert.equal(await app.run(() => "ran" in window), false);
    assert.deepEqual(site.requests, []);
  });

  await t.test("cannot be led away", async () => {
    const addresses = [site.url, "file:///etc/passwd", "about:blank", "tindrell://elsewhere/"];
    for (const address of [...addresses, "tindrell://localhost/icon.svg", "ipc://localhost/lock"]) {
      await app.run((address) => {
        window.open(address);
        location.href = address;
      }, address);
      assert.equal(await app.isLocked(), false);
      assert.equal(await app.run(() => "lockReasons" in window), true, address);
    }
    assert.deepEqual(site.requests, []);
  });

  await t.test("switches between light and dark", async () => {
    const isDark = (dark) => matchMedia("(prefers-color-scheme: dark)").matches === dark;
    for (const theme of ["dark", "light", "dark", null]) {
      await app.invoke("set_window_theme", { theme });
      await app.waitFor(isDark, theme === "dark");
    }
    await assert.rejects(app.invoke("set_window_theme", { theme: "plaid" }), /`theme`/);
  });

  await t.test("carries a large command and its answer whole", async () => {
    const password = "zwölf \u2028 \"'</script>🔑".repeat(10_000);
    await app.invoke("save_item", { item: { title: "Long", urls: [], password } });
    const [{ id }] = await app.invoke("list_items");
    assert.equal((await app.invoke("get_item", { id })).password, password);
  });

  await t.test("takes commands only from its own page", async () => {
    const lock = (method) =>
      fetch("ipc://localhost/lock", { method, body: method === "POST" ? "{}" : undefined }).then(
        (response) => response.status,
        () => "refused",
      );
    assert.notEqual(await app.run(lock, "GET"), 200);

    const own = await app.webDriver("GET", "/window");
    const { handle } = await app.webDriver("POST", "/window/new", {});
    await app.webDriver("POST", "/window", { handle });
    for (const url of [site.url, "data:text/html,Hello"]) {
      await app.webDriver("POST", "/url", { url });
      assert.equal(await app.text(), "Hello");
      assert.equal(await app.run(lock, "POST"), "refused");
    }

    await app.webDriver("POST", "/window", { handle: own });
    assert.equal(await app.isLocked(), false);
    await app.lock(); // The page goes with the lock, before its answer can come back.
    assert.equal(await app.isLocked(), true);
  });
});
