// The page's context menu: the editing commands in a text field, and nothing anywhere else.

import assert from "node:assert/strict";
import { test } from "node:test";
import { mainWindow, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { openVault } from "../support/window.js";

const CLASS = "^app.tindrell.desktop$";

test("the context menu offers only the editing commands, and only where there is text", async (t) => {
  const app = await openVault(t);
  const xdotool = (...args) => xTool(app.env, "xdotool", ...args);
  const main = await mainWindow(app.env);

  /** The windows of the program on the screen besides the main one: its menus. */
  async function menus() {
    const ids = (await xdotool("search", "--onlyvisible", "--classname", CLASS)).split("\n");
    const others = ids.filter((id) => id && Number(id) !== main.window);
    return Promise.all(
      others.map(async (id) => {
        const facts = await xdotool("getwindowgeometry", "--shell", id);
        return Object.fromEntries(
          [...facts.matchAll(/(\w+)=(-?\d+)/g)].map(([, k, v]) => [k.toLowerCase(), Number(v)]),
        );
      }),
    );
  }

  /** Right-clicks the middle of the element, and returns where that is on the screen. */
  async function rightClick(selector) {
    const spot = await app.run((selector) => {
      const box = document.querySelector(selector).getBoundingClientRect();
      return {
        left: box.left + box.width / 2,
        top: box.top + box.height / 2,
        innerWidth,
        innerHeight,
      };
    }, selector);
    const x = Math.round(main.x + (main.width - spot.innerWidth) / 2 + spot.left);
    const y = Math.round(main.y + main.height - spot.innerHeight + spot.top);
    await xdotool("mousemove", x, y, "click", 3);
    return { x, y };
  }

  /** Opens the field's menu and picks an entry by keys, as the menu is the only thing that takes them. */
  async function pick(...keys) {
    const at = await rightClick(".qx-search input");
    const [menu] = await eventually("the menu", async () => {
      const shown = await menus();
      return shown.length > 0 && shown;
    });
    // A menu opens where the pointer is: this is the field's, not one from an earlier click.
    assert.ok(
      Math.abs(menu.x - at.x) <= 2 && Math.abs(menu.y - at.y) <= 2,
      JSON.stringify({ menu, at }),
    );
    await xdotool("key", ...keys, "Return");
    await eventually("the menu to close", async () => (await menus()).length === 0);
  }

  // Runs in the page.
  const fieldReads = (expected) => {
    const input = document.querySelector(".qx-search input");
    return `${input.value} ${input.selectionStart}-${input.selectionEnd}` === expected;
  };
  const text = "hello world";

  // Nothing on the page but text fields has a menu, so this opens none.
  await rightClick(".qx-detail-empty");
  await app.run((text) => {
    const input = document.querySelector(".qx-search input");
    input.focus();
    input.value = text;
    input.setSelectionRange(text.length, text.length);
  }, text);

  // With nothing selected, Cut and Copy cannot be picked; the last entry is Select All.
  await pick("Up");
  await app.waitFor(fieldReads, `${text} 0-${text.length}`);
  // The first entry is Cut.
  await pick("Down");
  await app.waitFor(fieldReads, " 0-0");
  assert.equal(await app.clipboard(), text);
  // Only Paste is left to pick.
  await pick("Down");
  await app.waitFor(fieldReads, `${text} ${text.length}-${text.length}`);
});
