// The real window, used as a person would use it.

import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { eventually } from "../support/eventually.js";
import { PASSWORD } from "../support/headless.js";
import { TOTP_SECRET, totpCode } from "../support/one_time_code.js";
import { Key, openVault, openWindow } from "../support/window.js";

const SECRET = "s3cret <b>&amp; more";
const DOTS = "•".repeat(10);
const HTML_TITLE = `<img src=x onerror="document.title='broken'"><b>Bank</b>`;

async function addLogin(app, fields) {
  await app.click("New item");
  await app.fill(fields);
  await app.click("Save");
  await app.waitForNoText("New login");
}

const focused = (app) =>
  app.run(
    () => document.activeElement.getAttribute("aria-label") ?? document.activeElement.textContent,
  );

test("a vault from its first day", async (t) => {
  const app = await openWindow(t);

  await t.test("is created only with matching passwords", async () => {
    await app.click("New vault");
    await app.fill({ "Master password": PASSWORD, "Repeat master password": "other" });
    await app.press(Key.Enter);
    await app.waitForText("The passwords don't match.");
    assert.equal((await app.invoke("state")).has_account, false);

    await app.reload();
    assert.match(await app.createVault(), /^T1-\w{6}(-\w{5}){4}-\w$/);
    await app.waitForText("No items yet.");
  });

  await t.test("takes logins, and shows a title made of HTML as text", async () => {
    await addLogin(app, {
      Title: "Mail",
      Username: "maya",
      Password: SECRET,
      "One-time code": TOTP_SECRET,
    });
    await addLogin(app, { Title: HTML_TITLE });
    await app.waitForList(HTML_TITLE, "Mail");

    await app.click(HTML_TITLE);
    assert.equal(await app.text(".qx-detail h1"), HTML_TITLE);
    await app.click("Delete");
    assert.equal(await app.text("#modal h2"), `Delete “${HTML_TITLE}”?`);
    assert.deepEqual(await app.texts("img, b"), []);
    await app.click("Cancel");

    const [{ id }] = await app.invoke("list_items");
    const { username, password, totp, urls } = await app.invoke("get_item", { id });
    assert.deepEqual([username, password, totp, urls], [null, null, null, []]);
  });

  await t.test("is searched and tagged", async () => {
    await app.fill({ "Search items": "nowhere" });
    await app.waitForText("Nothing matches.");
    await app.fill({ "Search items": " MAYA" });
    await app.waitForList("Mail");

    await app.click("Mail");
    await app.waitFor(() => document.querySelector(".qx-detail h1").textContent === "Mail");
    await app.click("Add tags");
    await app.fill({ Tags: "#Work, work, home" });
    await app.press(Key.Enter);
    await app.waitForText("Edit tags");
    assert.deepEqual(await app.texts(".qx-chip"), ["#Work", "#home"]);

    await app.click("#Work");
    await app.waitForList("Mail");
  });

  await t.test("reveals and copies", async () => {
    await eventually("the one-time code", async () => {
      return (await app.text(".qx-code")).replace("\u2009", "") === totpCode(Date.now() / 1000);
    });

    assert.equal(await app.text(".qx-password"), DOTS);
    await app.click("Reveal password");
    assert.equal(await app.text(".qx-secret"), SECRET);

    await app.click("Copy password");
    await eventually("the password", async () => (await app.clipboard()) === SECRET);
  });

  await t.test("keeps nothing in the page once locked", async () => {
    // Elements that something might still hold after the view has gone.
    await app.run(() => {
      window.kept = [".qx-password", ".qx-code"].map((each) => document.querySelector(each));
    });
    await app.click("Lock");
    await app.waitForText("Unlock your vault");
    assert.equal((await app.invoke("state")).locked, true);
    const left = await app.run(() => document.body.textContent);
    assert.doesNotMatch(left, /s3cret|maya|Mail|Work/);
    assert.equal(await app.run(() => "kept" in window), false, "the page that held them is gone");
  });

  await t.test("opens after a restart with the master password alone", async () => {
    await app.restart();
    assert.deepEqual(await app.texts("label"), ["Master password"]);
    await app.fill({ "Master password": "not the password" });
    await app.press(Key.Enter);
    await app.waitForText("wrong master password or Secret Key");
    await app.unlock();
    await app.waitForList(HTML_TITLE, "Mail");
  });

  await t.test("forgets a deleted login and the tags that only it had", async () => {
    await app.click("#home");
    await app.click("Mail");
    await app.click("Delete");
    await app.click("Delete");
    await app.waitForList(HTML_TITLE);
    assert.deepEqual(
      await app.texts("[aria-current]").then((all) => all.map((each) => each.trim())),
      ["All items"],
    );
    assert.equal((await app.invoke("list_items")).length, 1);
  });

  await t.test("gives the focus back to New item when the editor is cancelled", async () => {
    await app.click("New item");
    await app.waitForText("New login");
    await app.click("Cancel");
    await app.waitForNoText("New login");
    assert.equal(await app.run(() => document.activeElement.textContent.trim()), "New item");
  });
});

// Runs in the page: from now on its timeouts come due only through `passTime`.
function holdTimeouts() {
  const timers = new Map();
  let [now, lastId] = [0, 1e6];
  window.setTimeout = (fire, ms) => (timers.set(++lastId, { fire, due: now + ms }), lastId);
  window.clearTimeout = (id) => timers.delete(id);
  window.passTime = (ms) => {
    now += ms;
    for (const [id, { fire, due }] of timers) if (due <= now && timers.delete(id)) fire();
  };
}

test("a revealed password hides itself 30 seconds after the last reveal", async (t) => {
  const app = await openVault(t, { items: [{ title: "Mail", password: SECRET }] });
  const shownAfter = async (ms) => {
    await app.run((ms) => window.passTime(ms), ms);
    return app.text(".qx-password");
  };
  const reveal = () => app.click("Reveal password").then(() => app.waitForText(SECRET));
  await app.click("Mail");
  await app.run(holdTimeouts);

  await reveal();
  assert.equal(await shownAfter(20_000), SECRET);
  await app.click("Hide password");
  await reveal();
  assert.equal(await shownAfter(29_999), SECRET);
  assert.equal(await shownAfter(1), DOTS);
  await reveal();
});

test("the editor generates a password and remembers a provider", async (t) => {
  const app = await openVault(t);
  await app.click("New item");
  await app.fill({ Title: "Shop", Website: "https://shop.test", "Provider account": " maya " });
  await app.choose("Sign in with", "Google");
  await app.click("Generate");
  const generated = await app.waitFor(() => document.querySelector(".line > .qx-mono").value);
  assert.equal(generated.length, 24);
  await app.click("Save");

  await app.click("Shop");
  await app.click("Reveal password");
  await app.waitForTexts(".qx-value", ["Google · maya", generated, "https://shop.test"]);
});

test("a long list and its dialogs are worked from the keyboard", async (t) => {
  const titles = Array.from({ length: 60 }, (_, n) => `Site ${100 + n}`);
  const app = await openVault(t, { items: titles.map((title) => ({ title })) });
  const shows = (title) =>
    app.waitFor((title) => document.querySelector(".qx-detail h1")?.textContent === title, title);

  await app.press(Key.Down);
  await app.press(Key.Down);
  await shows("Site 101");
  await app.press(Key.End);
  await shows("Site 159");
  const drawn = await app.texts(".qx-item-title");
  assert.ok(drawn.length < titles.length / 2, "only the rows in view are drawn");
  assert.deepEqual(drawn, titles.slice(-drawn.length));

  // An item of a title alone has two stops: "Add tags", then "Delete".
  await app.press(Key.Tab);
  await app.press(Key.Tab);
  await app.press(Key.Enter);
  await app.waitForText("Delete “Site 159”?");
  for (const expected of ["Cancel", "Delete", "Cancel"]) {
    assert.equal(await focused(app), expected);
    await app.press(Key.Tab);
  }
  await app.press(Key.Escape);
  await app.waitForNoText("Delete “Site 159”?");
  assert.equal(await focused(app), "Delete");
  assert.equal((await app.invoke("list_items")).length, titles.length);
});

test("the page follows the program's events", async (t) => {
  const app = await openVault(t, { items: [{ title: "Mail" }] });
  const status = await app.invoke("sync_status");

  await t.test("new items and a browser's request leave a half-typed login alone", async () => {
    await app.click("New item");
    await app.fill({ Title: "Half typed" });

    await app.invoke("save_item", { item: { title: "Synced", urls: [] } });
    await app.emit("sync-status", { ...status, changes: status.changes + 1 });
    await app.waitForList("Mail", "Synced");
    await app.invoke("save_item", { item: { title: "Saved", urls: [] } });
    await app.emit("save-request", null);
    await app.waitForList("Mail", "Saved", "Synced");

    await app.click("Save");
    await app.waitForList("Half typed", "Mail", "Saved", "Synced");
  });

  await t.test("a lock closes the dialog", async () => {
    await app.click("Mail");
    await app.click("Add tags");
    await app.lock();
    assert.doesNotMatch(await app.run(() => document.body.textContent), /Mail/);
    await app.unlock();
  });
});

// Runs in the page: how many lines the element takes, and the character before each line break.
function lineBreaks(selector) {
  const element = document.querySelector(selector);
  const characters = [];
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    for (let at = 0; at < text.length; at += 1) {
      const range = document.createRange();
      range.setStart(text, at);
      range.setEnd(text, at + 1);
      characters.push({ character: text.data[at], top: range.getBoundingClientRect().top });
    }
  }
  const before = characters.filter((each, at) => characters[at + 1]?.top > each.top);
  const lineHeight = parseFloat(getComputedStyle(element).lineHeight);
  return {
    lines: Math.round(element.getBoundingClientRect().height / lineHeight),
    before: before.map(({ character }) => character),
  };
}

test("a long title takes a few lines at the smallest size; names break at punctuation", async (t) => {
  const title = "Northern office reconciliation ".repeat(7).slice(0, 200);
  const username = "maya.rosenthal.okonkwo.finance@accounts.example.com";
  const url = "https://accounts.example.com/signin/oauth2/authorize?client_id=tindrell";
  const app = await openVault(t, { items: [{ title, username, urls: [url] }] });
  await app.resize(760, 480);
  await app.click(title);
  await app.waitForText("Add tags");

  const heading = await app.run(lineBreaks, ".qx-item-head h1");
  assert.ok(heading.lines <= 3, `${heading.lines} lines`);
  assert.equal(await app.run(() => document.querySelector(".qx-item-head h1").title), title);
  assert.equal(await app.text(".qx-item-head h1"), title);
  for (const value of [".qx-value", ".qx-address"]) {
    const { lines, before } = await app.run(lineBreaks, value);
    assert.ok(lines > 1, `${value} is long enough to break`);
    assert.deepEqual(
      before.filter((character) => /[\p{L}\p{N}]/u.test(character)),
      [],
      value,
    );
  }

  await app.click("Add tags");
  assert.ok((await app.run(lineBreaks, "#modal h2")).lines <= 3);
  assert.equal(await app.run(() => document.querySelector("#modal h2").title), `Tags for ${title}`);
});

// Each lock shows the page in a new view. TINDRELL_SCREENSHOTS names a folder for pictures.
test("opens with its items after ten locks in a row", async (t) => {
  const app = await openVault(t, { items: [{ title: "Mail", username: "maya" }] });
  const folder = process.env.TINDRELL_SCREENSHOTS;
  const screenshot = (name) => folder && app.screenshot(join(folder, `${name}.png`));
  for (let round = 1; round <= 10; round++) {
    await app.click("Lock");
    await screenshot(`lock-${round}-at-once`);
    await app.waitForText("Unlock your vault");
    await screenshot(`lock-${round}`);
    await app.unlock();
    await app.waitForList("Mail");
    await screenshot(`open-${round}`);
  }
});
