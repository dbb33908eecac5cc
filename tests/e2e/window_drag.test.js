// Moving the window by the bar at the top of the page, which stands in for a title bar.

import assert from "node:assert/strict";
import { test } from "node:test";
import { mainWindow, xTool } from "../support/display.js";
import { eventually } from "../support/eventually.js";
import { openVault } from "../support/window.js";

/** Where on the screen the middle of the element that matches is. */
async function onScreen(app, selector) {
  const { x, y, width, height } = await mainWindow(app.env);
  const spot = await app.run((selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    const [left, top] = [box.left + box.width / 2, box.top + box.height / 2];
    return { left, top, innerWidth, innerHeight };
  }, selector);
  // GTK's own title bar lies above the page.
  const left = x + (width - spot.innerWidth) / 2 + spot.left;
  return { x: Math.round(left), y: Math.round(y + height - spot.innerHeight + spot.top) };
}

/** Keeps the page from hearing the next press until `window.hearPress()`. */
function holdNextPress(app) {
  return app.run(() => {
    const hold = (event) => {
      event.stopImmediatePropagation();
      const press = new MouseEvent("mousedown", { bubbles: true, button: event.button });
      window.hearPress = () => event.target.dispatchEvent(press);
    };
    addEventListener("mousedown", hold, { capture: true, once: true });
  });
}

test("the page's title bar moves the window with the pointer, and the rest of it does not", async (t) => {
  const app = await openVault(t);
  const xdotool = (...args) => xTool(app.env, "xdotool", ...args);
  const start = await mainWindow(app.env);
  const [dx, dy] = [100, 60];

  const elsewhere = await onScreen(app, ".qx-detail-empty");
  await xdotool("mousemove", elsewhere.x, elsewhere.y, "mousedown", 1);
  for (let step = 1; step <= 10; step++) {
    await xdotool("mousemove", elsewhere.x + step * 10, elsewhere.y + step * 6);
  }
  await xdotool("mouseup", 1);

  // A quick click that the page hears only once the first button is down again, and outside the
  // window: that press started no drag of the window, so the window stays where it is.
  const handle = await onScreen(app, ".qx-drag-region");
  await holdNextPress(app);
  await xdotool("mousemove", handle.x, handle.y, "click", 1);
  const outside = { x: start.x + start.width + 40, y: start.y + 40 };
  await xdotool("mousemove", outside.x, outside.y, "mousedown", 1);
  await app.run(() => window.hearPress());
  for (let step = 1; step <= 10; step++) {
    await xdotool("mousemove", outside.x + step * 10, outside.y + step * 6);
  }
  await xdotool("mouseup", 1);

  // The page hears the press only once the pointer has gone the whole way, as on a busy machine.
  await holdNextPress(app);
  await xdotool("mousemove", handle.x, handle.y, "mousedown", 1);
  await xdotool("mousemove", handle.x + dx, handle.y + dy);
  await app.run(() => window.hearPress());
  // The window follows once the page's request has arrived; until then a move goes unseen.
  let wiggle = 0;
  await eventually("the window to move", async () => {
    await xdotool("mousemove", handle.x + dx + (wiggle++ % 2), handle.y + dy);
    return (await mainWindow(app.env)).x !== start.x;
  });
  await xdotool("mousemove", handle.x + dx, handle.y + dy, "mouseup", 1);

  const end = await mainWindow(app.env);
  assert.deepEqual([end.x - start.x, end.y - start.y], [dx, dy]);
});
