// Drives the real window as a user would, on a display and in a home folder of its own.
//
//   const app = await openWindow(t);
//   await app.createVault();
//   await app.click("New item");
//   await app.fill({ Title: "Mail", Password: "hunter2" });
//   await app.click("Save");
//   await app.waitForText("Mail");
//
// Controls are named as they are on screen. Every step waits until its control can be used.

import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { isDeepStrictEqual } from "node:util";
import { mainWindow, startDisplay, startWindowManager, xTool } from "./display.js";
import { eventually } from "./eventually.js";
import { homeEnvironment, PASSWORD, programPath } from "./headless.js";
import { startSession } from "./webdriver.js";

export const Key = {
  Backspace: "\uE003",
  Tab: "\uE004",
  Enter: "\uE006",
  Shift: "\uE008",
  Control: "\uE009",
  Escape: "\uE00C",
  End: "\uE010",
  Home: "\uE011",
  Up: "\uE013",
  Down: "\uE015",
};

const PROGRAM = programPath("tindrell_desktop_automated");

/**
 * Starts the program and waits for its first screen. `env` adds to its environment. With `home`,
 * it uses that folder and leaves it in place. With `windowManager`, openbox manages the display, as a
 * desktop would. `t` may be null: then call `close`.
 */
export async function openWindow(t, { env = {}, home, program = PROGRAM, windowManager } = {}) {
  const app = new AppWindow();
  try {
    await app.start({ env, home, program, windowManager });
  } catch (error) {
    await app.close();
    throw error;
  }
  t?.after(() => app.close());
  return app;
}

/** A window on a new, open vault that holds the logins `items`. */
export async function openVault(t, { items = [], ...options } = {}) {
  const app = await openWindow(t, options);
  await app.invoke("create_local_account", { masterPassword: PASSWORD });
  for (const item of items) await app.invoke("save_item", { item: { urls: [], ...item } });
  await app.reload();
  return app;
}

// Runs in the page: the usable control with that label, text or row title. A dialog hides the rest.
function findControl(name) {
  const controls = document.querySelectorAll("button, input, select, textarea, summary");
  const names = (control) => [
    control.getAttribute("aria-label"),
    control.innerText.trim(),
    control.querySelector(".qx-item-title")?.textContent,
    ...[...(control.labels ?? [])].flatMap((label) => label.innerText.split("\n")),
  ];
  const usable = (control) =>
    !control.disabled && control.offsetParent && !control.closest("[inert]");
  const found = [...controls].findLast(
    (control) => usable(control) && names(control).includes(name),
  );
  found?.scrollIntoView({ block: "nearest" });
  return found;
}

class AppWindow {
  /** The program's whole environment. Other processes need it to reach its display and its socket. */
  env;
  #program;
  #display;
  #session;
  #ownHome;
  #windowManager;

  async start({ env, home, program, windowManager }) {
    home ??= this.#ownHome = await mkdtemp(join(tmpdir(), "tindrell-"));
    this.#program = program;
    this.#display = await startDisplay();
    this.env = {
      ...homeEnvironment(home),
      LANG: "C.UTF-8",
      DISPLAY: this.#display.name,
      // Keeps GTK from launching a session bus that would outlive the test.
      DBUS_SESSION_BUS_ADDRESS: "disabled:",
      NO_AT_BRIDGE: "1",
      ...env,
    };
    if (windowManager) this.#windowManager = await startWindowManager(this.env);
    await this.restart();
  }

  /** Ends the program as the system would, and starts it again on the same folders. */
  async restart() {
    await this.#session?.stop();
    this.#session = await startSession(this.#program, this.env);
    await this.waitFor(() => document.querySelector("#app > *") !== null);
  }

  async close() {
    await this.#session?.stop();
    await this.#windowManager?.stop();
    await this.#display?.stop();
    if (this.#ownHome) await rm(this.#ownHome, { recursive: true, force: true, maxRetries: 5 });
  }

  /** What the program has written to standard error since it last started. */
  log() {
    return this.#session.log();
  }

  // Acting

  click(name) {
    return this.#withControl(name, (path) => this.#post(`${path}/click`));
  }

  /** Replaces the text of the fields, given by their labels. */
  async fill(fields) {
    for (const [label, text] of Object.entries(fields)) {
      await this.click(label);
      await this.run(() => document.activeElement.select());
      await (text ? this.type(text) : this.press(Key.Backspace));
    }
  }

  /** Picks an entry of a drop-down list. */
  choose(label, entry) {
    return this.#withControl(label, async (path) => {
      const option = await this.#post(`${path}/element`, {
        using: "xpath",
        value: `option[.="${entry}"]`,
      });
      await this.#post(`${elementPath(option)}/click`);
    });
  }

  /** Types into whatever has the focus. */
  async type(text) {
    const focused = await this.#session.send("GET", "/element/active");
    await this.#post(`${elementPath(focused)}/value`, { text });
  }

  /** Presses keys together: `press(Key.Enter)`, `press(Key.Shift, Key.Tab)`. */
  press(...keys) {
    const stroke = (type) => (value) => ({ type, value });
    const actions = [...keys.map(stroke("keyDown")), ...keys.reverse().map(stroke("keyUp"))];
    return this.#post("/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  }

  /** Picks a file as the file chooser would. */
  async upload(file) {
    const chooser = await this.waitFor(() => document.querySelector("input[type=file]"));
    await this.#post(`${elementPath(chooser)}/value`, { text: resolve(file) });
  }

  resize(width, height) {
    return this.#post("/window/rect", { width, height });
  }

  /** Goes from the first screen to an empty local vault. Returns the Secret Key. */
  async createVault(password = PASSWORD) {
    await this.click("New vault");
    await this.click("Sync with a server");
    await this.fill({ "Master password": password, "Repeat master password": password });
    await this.click("Create vault");
    const secretKey = await this.text(".qx-secret");
    await this.click("Continue");
    await this.waitForText("All items");
    return secretKey;
  }

  /** Locks as the page's own button does, from any screen. The page goes with the lock. */
  async lock() {
    await this.run(() => {
      void fetch("ipc://localhost/lock", { method: "POST", body: "{}" });
    });
    await this.waitForText("Unlock your vault");
  }

  async unlock(password = PASSWORD) {
    await this.fill({ "Master password": password });
    await this.click("Unlock");
    await this.waitForText("All items");
  }

  // Looking

  /** Runs a function in the page, which may be async. It sees only its arguments. */
  run(action, ...args) {
    return this.#post("/execute/sync", { script: `return (${action})(...arguments)`, args });
  }

  /** Runs a function in the page until it returns something truthy, and returns that. */
  waitFor(probe, ...args) {
    return this.#eventually(`${probe} of ${args}`, () => this.run(probe, ...args));
  }

  /** The visible text of the first element that matches, once it has some. */
  text(selector = "body") {
    return this.waitFor((selector) => document.querySelector(selector)?.innerText, selector);
  }

  /** The visible texts of all elements that match right now. */
  texts(selector) {
    return this.run(
      (selector) => [...document.querySelectorAll(selector)].map((each) => each.innerText),
      selector,
    );
  }

  waitForText(text) {
    return this.#eventually(`"${text}"`, async () => (await this.text()).includes(text));
  }

  waitForNoText(text) {
    return this.#eventually(`"${text}" to go`, async () => !(await this.text()).includes(text));
  }

  /** Waits until the elements that match hold exactly these texts. */
  waitForTexts(selector, expected) {
    const probe = async () => isDeepStrictEqual(await this.texts(selector), expected);
    return this.#eventually(`${selector} to read ${JSON.stringify(expected)}`, probe);
  }

  waitForList(...titles) {
    return this.waitForTexts(".qx-item-title", titles);
  }

  waitForPill(text) {
    return this.waitForTexts("header .qx-pill", [text]);
  }

  /** What another program would paste. */
  clipboard() {
    return xTool(this.env, "xclip", "-o", "-selection", "clipboard").catch(() => "");
  }

  /** Taken from the display: the driver's own screenshots sometimes never arrive. */
  async screenshot(file) {
    await this.run(async () => {
      await document.fonts.ready;
      await Promise.allSettled(document.getAnimations().map((each) => each.finished));
      await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));
    });
    const { window } = await mainWindow(this.env);
    await xTool(this.env, "import", "-silent", "-screen", "-window", window, "+repage", file);
  }

  // Going around the screens

  /** Calls a command as the page does. The screen doesn't learn of it until `reload`. */
  async invoke(name, args = {}) {
    const call = async (name, body) => {
      const headers = { "Content-Type": "application/json" };
      const response = await fetch(`ipc://localhost/${name}`, { method: "POST", headers, body });
      return [response.status, await response.text()];
    };
    const [status, answer] = await this.run(call, name, JSON.stringify(args));
    if (status !== 200) throw new Error(JSON.parse(answer));
    return JSON.parse(answer);
  }

  /** Hands the page an event as the program does. */
  emit(name, payload) {
    const dispatch = (type, detail) => dispatchEvent(new CustomEvent(type, { detail }));
    return this.run(dispatch, `tindrell:${name}`, payload);
  }

  async reload() {
    await this.#post("/refresh");
    await this.waitFor(() => document.querySelector("#app > *") !== null);
  }

  /** Any call of the WebDriver protocol; `path` is within the session. */
  webDriver(method, path, body) {
    return this.#session.send(method, path, body);
  }

  #post(path, body = {}) {
    return this.#session.send("POST", path, body);
  }

  // Tries again when the page redraws between finding the control and using it.
  #withControl(name, use) {
    return this.#eventually(`the control "${name}"`, async () => {
      const control = await this.run(findControl, name);
      if (control) await use(elementPath(control));
      return control;
    });
  }

  async #eventually(what, probe) {
    try {
      return await eventually(what, probe);
    } catch (error) {
      const shown = await this.run(() => document.body.innerText).catch(() => "(nothing)");
      error.message += `\nThe window shows:\n${shown}\nStandard error:\n${this.log()}`;
      throw error;
    }
  }
}

const elementPath = (reference) => `/element/${Object.values(reference)[0]}`;
