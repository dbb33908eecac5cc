// Forms worked from the keyboard: the focus shows with its label, an error stays with what it
// speaks of, and a group of radio buttons is one Tab stop. The keys that submit, switch and move
// the focus go through the display server, as a keyboard's do: the driver's own key sending moves
// the focus by itself, which hides the faults of focus.

import assert from "node:assert/strict";
import { test } from "node:test";
import { keyboardOf } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { PASSWORD } from "../support/headless.js";
import { startServer } from "../support/onboarding.js";
import { SETUP_CODE } from "../support/sync_server/index.js";
import { openVault, openWindow } from "../support/window.js";

// Small enough that the settings and the new-login form scroll.
const SMALL = { width: 770, height: 526 };

// Runs in the page: the focused control's name, and whether it, its label and the heading `heading`
// each lie wholly where they can be seen: inside every box that scrolls them and the window, and
// not under something drawn over them, as a form's foot that stays in view is.
function focusShown(heading) {
  const active = document.activeElement;
  const parts = {
    focus: active,
    label: active.labels?.[0],
    heading:
      heading && [...document.querySelectorAll("h1, h2")].find((h) => h.innerText === heading),
  };
  const seen = (element) => {
    const { top, bottom, left, right } = element.getBoundingClientRect();
    let [from, to] = [0, innerHeight];
    for (let box = element.parentElement; box; box = box.parentElement) {
      if (!/auto|scroll/.test(getComputedStyle(box).overflowY)) continue;
      const edge = box.getBoundingClientRect().top + box.clientTop;
      [from, to] = [Math.max(from, edge), Math.min(to, edge + box.clientHeight)];
    }
    // Across the middle, clear of rounded corners.
    const onTop = (y) => element.contains(document.elementFromPoint((left + right) / 2, y));
    return top >= from - 1 && bottom <= to + 1 && onTop(top + 1) && onTop(bottom - 1);
  };
  const name = active.getAttribute("aria-label") ?? parts.label?.innerText ?? active.innerText;
  const shown = Object.entries(parts).filter(([, element]) => element);
  return { name: name.trim(), ...Object.fromEntries(shown.map(([part, at]) => [part, seen(at)])) };
}

/** Where the focus is once it has reached `name`. */
const focusReaches = (app, name, heading) =>
  eventually(`the focus on "${name}"`, async () => {
    const shown = await app.run(focusShown, heading);
    return shown.name === name && shown;
  });

test("whatever takes the focus is scrolled into view with its label", async (t) => {
  const server = await startServer(t);
  const app = await openVault(t, { windowManager: true });
  await app.resize(SMALL.width, SMALL.height);
  const press = await keyboardOf(app.env);

  await t.test("the Sync heading, where Connect gives the focus when its form goes", async () => {
    await app.click("Settings");
    const registration = { Email: "maya@example.com", "Invite or setup code": SETUP_CODE };
    await app.fill({ "Your Tindrell server": server.url, ...registration });
    await press("Return");
    await app.waitForText("Add a device…");
    assert.deepEqual(await focusReaches(app, "Sync"), { name: "Sync", focus: true });
  });

  // The fields show with their labels, the buttons alone, and the first field with the form's
  // heading too, which fits above it.
  const fields = ["Title", "Username", "Password", "Website", "One-time code", "Tags"];
  fields.push("Sign in with", "Provider account");
  const stops = [...fields.slice(0, 3), "Generate", ...fields.slice(3), "Save", "Cancel"];
  const expected = (name) => ({
    name,
    focus: true,
    ...(fields.includes(name) && { label: true }),
    ...(name === "Title" && { heading: true }),
  });
  const walks = { Tab: stops, "shift+Tab": stops.toReversed() };
  await app.click("All items");
  await app.click("New item");
  for (const [key, walk] of Object.entries(walks)) {
    await t.test(`each stop of the new login, by ${key}`, async () => {
      for (const [step, name] of walk.entries()) {
        if (step > 0) await press(key);
        const heading = name === "Title" ? "New login" : undefined;
        assert.deepEqual(await focusReaches(app, name, heading), expected(name));
      }
    });
  }
});

// Runs in the page: what the new vault's form holds and says.
const createForm = () => ({
  sync: document.querySelector("[role=switch]").checked,
  error: document.querySelector("form .qx-error").innerText.trim(),
  passwords: [...document.querySelectorAll("input[type=password]")].map((input) => input.value),
});

test("an error on the new vault's form goes with the fields that it speaks of", async (t) => {
  const app = await openWindow(t, { windowManager: true });
  const press = await keyboardOf(app.env);
  await app.click("New vault");
  const toggleSync = async (on) => {
    await app.run(() => document.querySelector("[role=switch]").focus());
    await press("space");
    return app.waitFor((on) => document.querySelector("[role=switch]").checked === on, on);
  };

  // The server's error speaks of the fields that the switch hides; the page's own check of the
  // passwords, which stay.
  const NO_SERVER =
    "Enter the server's full address, starting with https:// (for example https://vault.example.com).";
  const cases = [
    ["the passwords', which stays with them", "another password", "The passwords don't match."],
    ["the server's, which goes with its fields", PASSWORD, NO_SERVER],
  ];
  for (const [whose, repeated, error] of cases) {
    await t.test(whose, async () => {
      await app.fill({ Email: "maya@example.com", "Your Tindrell server": "" });
      await app.fill({ "Master password": PASSWORD, "Repeat master password": repeated });
      await press("Return");
      await eventually(error, async () => (await app.run(createForm)).error === error);
      await toggleSync(false);
      const passwords = [PASSWORD, repeated];
      const stays = error !== NO_SERVER;
      const shown = { sync: false, error: stays ? error : "", passwords };
      assert.deepEqual(await app.run(createForm), shown);
      await toggleSync(true);
    });
  }
});

// The browser stops on a group's checked button only. The Colour swatches, moved to the end of
// the settings, end the page. A driven window's WebKit itself takes a Tab past the page's last
// control back to its first, so it is Shift+Tab, landing on the group, that counts the stops.
test("a group of radio buttons is one Tab stop where it ends the page", async (t) => {
  const app = await openVault(t, { windowManager: true });
  const press = await keyboardOf(app.env);
  await app.click("Settings");
  await app.click("Violet");
  await app.run(() => {
    const swatches = document.querySelector("[role=radiogroup]").closest(".qx-row");
    document.querySelector(".qx-settings").append(swatches);
    document.querySelector("input:checked[name=accent]").focus();
  });
  await focusReaches(app, "Violet");

  const around = [
    ["Tab", "Lock"],
    ["shift+Tab", "Violet"],
  ];
  for (const [key, name] of around) {
    const from = (await app.run(focusShown)).name;
    await press(key);
    const moved = await eventually(`${key} to move on`, async () => {
      const shown = await app.run(focusShown);
      return shown.name !== from && shown;
    });
    assert.equal(moved.name, name, key);
  }
});
