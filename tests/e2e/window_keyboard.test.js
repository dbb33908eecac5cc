// The window worked from the keyboard alone: where the focus goes, and that it always shows.
//
// Keys go through the display server, as a keyboard's do: the driver's own key sending moves the
// focus by itself, which hides the faults of focus. The driver only looks.

import assert from "node:assert/strict";
import { test } from "node:test";
import { bareDesktop } from "../support/desktop.js";
import { keyboardOf, mainWindow, startWindowManager, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { homeEnvironment, PASSWORD } from "../support/headless.js";
import { TOTP_SECRET } from "../support/one_time_code.js";
import { startServer } from "../support/onboarding.js";
import { SETUP_CODE } from "../support/sync_server/index.js";
import { openVault, openWindow } from "../support/window.js";

const MAIL = {
  title: "Mail",
  username: "maya",
  password: "hunter2",
  totp: TOTP_SECRET,
  urls: ["https://mail.test"],
  notes: "Recovery codes are in the safe.",
  tags: ["work"],
};

// Runs in the page: the focused control's name, and whether an outline shows where it is. A list
// box shows it on its selected row.
function focusedStop() {
  const active = document.activeElement;
  const marked = document.getElementById(active.getAttribute("aria-activedescendant")) ?? active;
  const { outlineStyle, outlineWidth } = getComputedStyle(marked);
  const name = active.getAttribute("aria-label") ?? active.labels?.[0]?.innerText;
  return {
    name: name ?? active.innerText.trim(),
    shown: outlineStyle !== "none" && parseFloat(outlineWidth) > 0,
  };
}

const focusedName = async (app) => (await app.run(focusedStop)).name;

/** Gives the control of that name the focus, as Tab would, without pressing it. */
function focusOn(app, name) {
  return app.waitFor((name) => {
    const named = (control) => (control.getAttribute("aria-label") ?? control.innerText) === name;
    const control = [...document.querySelectorAll("button")].find(named);
    control?.focus();
    return control && document.activeElement === control;
  }, name);
}

// Runs in the page: hands the page a sync that changed items as soon as it next asks for the list,
// as a sync that lands while an item is drawn again does.
function syncWhileListing(status) {
  const { fetch } = window;
  window.fetch = async (address, ...rest) => {
    if (!String(address).endsWith("/list_items")) return fetch(address, ...rest);
    window.fetch = fetch;
    const listing = fetch(address, ...rest);
    // In a task of its own, as the program's events come, and before the list arrives.
    await new Promise((queued) => setTimeout(queued));
    const detail = { ...status, changes: status.changes + 1 };
    dispatchEvent(new CustomEvent("tindrell:sync-status", { detail }));
    return listing;
  };
}

test("the focus comes back where the keyboard was", async (t) => {
  const server = await startServer(t);
  const app = await openVault(t, { windowManager: true, items: [{ title: "Mail" }] });
  const press = await keyboardOf(app.env);
  const devices = () => server.requestsTo("GET /v1/devices").length;

  await t.test("to the Sync heading when Connect takes its form away", async () => {
    await app.click("Settings");
    const registration = { Email: "maya@example.com", "Invite or setup code": SETUP_CODE };
    await app.fill({ "Your Tindrell server": server.url, ...registration });
    await focusOn(app, "Connect");
    await press("Return");
    await app.waitForText("Add a device…");
    await app.waitFor(() => !document.querySelector("[aria-label=Sync] form"));
    assert.equal(await focusedName(app), "Sync");
  });

  // The code's dialog draws the list of devices again as it goes.
  const addDevice = {
    "with its code": { shows: "Expires in", redraws: true },
    "without a server to give one": { shows: "Close", redraws: false },
  };
  for (const [shown, { shows, redraws }] of Object.entries(addDevice)) {
    await t.test(`to "Add a device…" after Escape closes it ${shown}`, async () => {
      if (!redraws) server.fail("POST /v1/devices/tickets", { status: 503 });
      await focusOn(app, "Add a device…");
      const listed = devices();
      await press("Return");
      await app.waitForText(shows);
      await press("Escape");
      await app.waitFor(() => document.getElementById("modal").hidden);
      if (redraws) await eventually("the device list again", () => devices() > listed);
      await app.waitFor(() => document.querySelector("[aria-label=Devices] .qx-card"));
      assert.deepEqual(await app.run(focusedStop), { name: "Add a device…", shown: true });
    });
  }

  await t.test("to the new copy of the rail's sync button", async () => {
    const from = server.requests.length;
    await focusOn(app, "Sync now");
    await press("Return");
    await server.waitForRequest("**", { from, answered: true });
    await eventually("the sync's end", async () => !(await app.invoke("sync_status")).syncing);
    await app.waitFor(() => document.querySelector("[aria-label='Sync now']:enabled"));
    assert.deepEqual(await app.run(focusedStop), { name: "Sync now", shown: true });
  });

  // Once a tag is added the button reads "Edit tags", and the focus goes to it by that name, also
  // when a sync draws the item again meanwhile.
  const tagging = [
    ["Add tags", "work", "Edit tags"],
    ["Edit tags", "work, home", "Edit tags"],
    ["Edit tags", "", "Add tags"],
    ["Add tags", "work", "Edit tags", "while a sync lands"],
  ];
  for (const [opener, tags, focused, landing] of tagging) {
    const what = `to "${focused}" when the tags "${tags}" that "${opener}" opened are saved`;
    await t.test([what, landing].filter(Boolean).join(" "), async () => {
      await app.click("All items");
      await app.click("Mail");
      await focusOn(app, opener);
      await press("Return");
      await app.waitFor(() => document.activeElement.matches("[role=dialog] input"));
      await press("ctrl+a", "BackSpace");
      if (tags) await xTool(app.env, "xdotool", "type", tags);
      if (landing) await app.run(syncWhileListing, await app.invoke("sync_status"));
      await press("Return");
      await app.waitFor(() => document.getElementById("modal").hidden);
      assert.deepEqual(await app.run(focusedStop), { name: focused, shown: true });
      const chips = tags ? tags.split(", ").map((tag) => `#${tag}`) : [];
      assert.deepEqual(await app.texts(".qx-detail .qx-chip"), chips);
    });
  }

  await t.test("to the heading of the empty detail when the item shown is deleted", async () => {
    await app.click("All items");
    await app.click("Mail");
    await focusOn(app, "Delete");
    await press("Return");
    await app.waitFor(() => !document.getElementById("modal").hidden);
    await press("Tab");
    assert.equal(await focusedName(app), "Delete", "the dialog's own Delete");
    await press("Return");
    await app.waitFor(() => document.getElementById("modal").hidden);
    await app.waitForText("No items yet.");
    assert.equal(await focusedName(app), "Choose an item to see it here.");
  });
});

// Runs in the page: what the list pane and the rail show, and which item the detail shows.
const place = () => ({
  search: document.querySelector("[aria-label='Search items']").value,
  listed: [...document.querySelectorAll(".qx-item-title")].map((title) => title.innerText),
  filter: document.querySelector("nav [aria-current=page]")?.innerText.trim(),
  item: document.querySelector(".qx-detail h1")?.innerText,
});

test("saving an item's tags leaves the search, the filter and the item as they were", async (t) => {
  const money = ["money"];
  const items = [
    { title: "Bank", tags: money },
    { title: "Bank card", tags: money },
    { title: "Banking news" },
    { title: "Mail", tags: money },
  ];
  const app = await openVault(t, { windowManager: true, items });
  const press = await keyboardOf(app.env);
  await app.click("#money");
  await app.click("Search items");
  await xTool(app.env, "xdotool", "type", "bank");
  await app.waitForList("Bank", "Bank card");
  await app.click("Bank card");
  await app.waitForText("Edit tags");
  const before = await app.run(place);
  assert.deepEqual(before, {
    search: "bank",
    listed: ["Bank", "Bank card"],
    filter: "#money",
    item: "Bank card",
  });

  await focusOn(app, "Edit tags");
  await press("Return");
  await app.waitFor(() => document.activeElement.matches("[role=dialog] input"));
  await xTool(app.env, "xdotool", "type", ", cards");
  await press("Return");
  await app.waitFor(() => document.getElementById("modal").hidden);
  await app.waitForText("#cards");
  assert.deepEqual(await app.run(place), before);
  assert.deepEqual(
    (await app.invoke("list_items")).map(({ tags }) => tags),
    [money, ["money", "cards"], [], money],
  );
});

test("the Secret Key screen opens on Continue, which Enter presses", async (t) => {
  const app = await openWindow(t, { windowManager: true });
  const press = await keyboardOf(app.env);
  await app.click("New vault");
  await app.click("Sync with a server");
  await app.fill({ "Master password": PASSWORD, "Repeat master password": PASSWORD });
  await press("Return");
  await app.text(".qx-secret");
  assert.deepEqual(await app.run(focusedStop), { name: "Continue", shown: true });
  await press("Return");
  await app.waitForText("All items");
});

// With an item open, in reading order: the title bar, the rail, the list, the item's fields and
// then its actions.
const STOPS = [
  "Lock",
  "All items",
  "Favourites",
  "#work",
  "Settings",
  "Set up",
  "Search items",
  "New item",
  "Items",
  "Copy username",
  "Reveal password",
  "Copy password",
  "Copy one-time code",
  "Edit tags",
  "Delete",
];
const WALKS = { Tab: STOPS, "shift+Tab": [STOPS[0], ...STOPS.slice(1).reverse()] };

for (const size of [null, { width: 770, height: 526 }]) {
  test(`Tab visits every control once, in reading order, ${size ? "in a small window" : "at first"}`, async (t) => {
    const app = await openVault(t, { windowManager: true, items: [MAIL] });
    if (size) await app.resize(size.width, size.height);
    const press = await keyboardOf(app.env);
    await app.click("Mail");
    await app.waitFor(() => document.querySelector("[aria-label='Copy one-time code']"));

    for (const [key, order] of Object.entries(WALKS)) {
      await focusOn(app, "Lock");
      const visited = [];
      for (let step = 0; step < order.length; step++) {
        await press(key);
        visited.push(await app.run(focusedStop));
      }
      const expected = [...order.slice(1), order[0]].map((name) => ({ name, shown: true }));
      assert.deepEqual(visited, expected, key);
    }
  });
}

test("the setup modes are one Tab stop, with the arrow keys among them", async (t) => {
  const app = await openWindow(t, { windowManager: true });
  const press = await keyboardOf(app.env);
  const selected = () =>
    app.run(() => document.querySelector("[role=tab][aria-selected=true]").innerText);
  await app.waitFor(() => document.activeElement.matches("input"));

  await press("shift+Tab");
  assert.deepEqual(await app.run(focusedStop), { name: "Use my phone", shown: true });
  const moves = [
    ["Right", "Emergency Kit"],
    ["Right", "Paste setup code"],
    ["End", "New vault"],
    ["Right", "Use my phone"],
    ["Left", "New vault"],
    ["Home", "Use my phone"],
    ["Left", "New vault"],
    ["Left", "Paste setup code"],
  ];
  for (const [key, mode] of moves) {
    await press(key);
    await eventually(`${key} to choose ${mode}`, async () => (await selected()) === mode);
    await app.waitFor(() => document.activeElement.matches("[role=tab][aria-selected=true]"));
    assert.deepEqual(await app.run(focusedStop), { name: mode, shown: true }, key);
  }

  // Into the mode's first field, and back to the chosen tab, not the last one.
  await press("Tab");
  assert.equal(await focusedName(app), "Setup code");
  await press("shift+Tab");
  assert.deepEqual(await app.run(focusedStop), { name: "Paste setup code", shown: true });
  await press("shift+Tab");
  assert.notEqual(await app.run(() => document.activeElement.getAttribute("role")), "tab");
});

test("Escape closes the panels that have a way to close them", async (t) => {
  const server = await startServer(t);
  const app = await openVault(t, { windowManager: true, items: [{ title: "Mail" }] });
  // The Emergency Kit's code names the server.
  await app.invoke("configure_server", { serverUrl: server.url, pins: "" });
  await app.invoke("register_server", { setupCode: SETUP_CODE, email: "maya@example.com" });
  await app.reload();
  const press = await keyboardOf(app.env);
  const panels = {
    "the new login": {
      open: async () => {
        await app.click("New item");
        await app.waitFor(() => document.activeElement.matches(".qx-editor input"));
      },
      shown: ".qx-editor",
      closer: "New item",
    },
    "the Emergency Kit's setup code": {
      open: async () => {
        await app.click("Settings");
        await focusOn(app, "Show Emergency Kit setup code");
        await press("Return");
        await app.waitForText("This code contains your Secret Key");
      },
      shown: "img[alt='Emergency Kit setup code']",
      closer: "Show Emergency Kit setup code",
    },
  };
  for (const [panel, { open, shown, closer }] of Object.entries(panels)) {
    await t.test(panel, async () => {
      await open();
      assert.ok(await app.run((shown) => document.querySelector(shown), shown));
      await press("Escape");
      await app.waitFor((shown) => !document.querySelector(shown), shown);
      assert.deepEqual(await app.run(focusedStop), { name: closer, shown: true });
    });
  }

  // A password generated here may already be set on a site: only Cancel throws the form away.
  const begun = {
    "a typed title": async () => {
      await xTool(app.env, "xdotool", "type", "Half typed");
      await app.waitFor(() => document.activeElement.value === "Half typed");
    },
    "a generated password": async () => {
      await focusOn(app, "Generate");
      await press("Return");
      await app.waitFor(() => document.querySelector(".qx-editor .qx-mono").value);
    },
  };
  for (const [what, begin] of Object.entries(begun)) {
    await t.test(`but not a new login with ${what}`, async () => {
      await panels["the new login"].open();
      await begin();
      const typed = await app.run(editorValues);
      const from = await focusedName(app);
      // Keys arrive in order: once Tab has moved the focus on, Escape has been handled.
      await press("Escape", "Tab");
      await eventually("Tab to move on", async () => (await focusedName(app)) !== from);
      assert.deepEqual(await app.run(editorValues), typed);
      await app.click("Cancel");
      await app.waitFor(() => !document.querySelector(".qx-editor"));
    });
  }
});

// Runs in the page: the new-login form's fields by label, or null when it is not shown.
function editorValues() {
  const editor = document.querySelector(".qx-editor");
  if (!editor) return null;
  const fields = [...editor.querySelectorAll("input, select")];
  return Object.fromEntries(fields.map((field) => [field.labels[0].textContent, field.value]));
}

const RING = "#2f7dd1"; // The light theme's focus colour.
const RING_PIXELS = 40; // The outline of the smallest control.
const MAX_STOPS = 30;

// The program that ships, which no driver can look into: what the screen shows is all there is.
// Each stop draws the focus colour; a stop where the page has nothing focused draws none.
test("Tab goes round the page that ships, and every stop on the way shows", async (t) => {
  const { env: desktop, launch } = await bareDesktop(t);
  const home = desktop.HOME;
  const made = await openVault(null, { home, items: [{ title: "Mail", username: "maya" }] });
  await made.close();

  const env = {
    ...homeEnvironment(home),
    LANG: "C.UTF-8",
    DISPLAY: desktop.DISPLAY,
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
    NO_AT_BRIDGE: "1",
  };
  const manager = await startWindowManager(env);
  t.after(manager.stop);
  launch(env);
  const { window } = await eventually("the window", () => mainWindow(env));
  const press = await keyboardOf(env);

  /** Where the focus colour is drawn: its box on the window, or null when it is nowhere. */
  const look = async () => {
    const ring = ["-fill", "black", "+opaque", RING, "-fill", "white", "-opaque", RING];
    const facts = ["-format", "%[fx:round(mean*w*h)] %@", "info:"];
    const [pixels, box] = (await xTool(env, "convert", `x:${window}`, ...ring, ...facts)).split(
      " ",
    );
    return Number(pixels) >= RING_PIXELS ? box : null;
  };
  /** Where the focus shows once the screen has stopped changing, and moved from `before`. */
  const settled = (before) => {
    let last;
    return eventually("the screen to settle", async () => {
      const next = await look();
      const still = next === last && next !== before;
      last = next;
      return still && { ring: next };
    });
  };

  const passwordField = await eventually("the master password field", look);
  await xTool(env, "xdotool", "type", PASSWORD);
  await press("Return");
  await eventually(
    "the vault's search field",
    async () => ![null, passwordField].includes(await look()),
  );

  for (const key of ["Tab", "shift+Tab"]) {
    const start = await look();
    let shown = start;
    let stops = 0;
    do {
      await press(key);
      // A stop without a ring settles as null, and the next one moves on from it.
      shown = (await settled(shown)).ring;
      stops += 1;
      assert.ok(shown, `${key} number ${stops} shows no focus`);
    } while (shown !== start && stops < MAX_STOPS);
    assert.equal(shown, start, `${key} comes round`);
  }
});
