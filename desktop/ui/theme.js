// Light or dark and the accent colour: kept in local storage, and shared through the vault on request.

import { tryInvoke } from "./ipc.js";
import { load, store } from "./lib/storage.js";

export const THEMES = { system: "System", light: "Light", dark: "Dark" };

export const ACCENTS = {
  spruce: "Spruce",
  ocean: "Ocean",
  violet: "Violet",
  rose: "Rose",
  crimson: "Crimson",
  amber: "Amber",
  graphite: "Graphite",
};

const root = document.documentElement;
const isMac = navigator.userAgent.includes("Macintosh");

const oneOf = (table, name) => (Object.hasOwn(table, name) ? name : null);

export const currentTheme = () => oneOf(THEMES, load("theme")) ?? "system";
export const currentAccent = () => oneOf(ACCENTS, load("accent")) ?? "spruce";
export const sharesTheme = () => load("syncTheme") === "1";

export function startTheme() {
  root.classList.toggle("mac", isMac);
  applyAccent();
  applyTheme();
  // The script may run before the style sheet has brought the colours.
  window.addEventListener("load", sendTitleBarColors);
  matchMedia("(prefers-color-scheme: dark)").addEventListener("change", sendTitleBarColors);
}

export function chooseTheme(theme) {
  setTheme(theme);
  pushTheme();
}

export function chooseAccent(accent) {
  setAccent(accent);
  pushTheme();
}

/** Turning sharing on adopts the vault's theme, or gives the vault ours when it has none. */
export async function shareTheme(on) {
  store("syncTheme", on ? "1" : "0");
  if (!on) return;
  const shared = await tryInvoke("app_theme");
  if (shared?.theme || shared?.appearance) adopt(shared);
  else await pushTheme();
}

export async function pullTheme() {
  const shared = sharesTheme() && (await tryInvoke("app_theme"));
  if (shared) adopt(shared);
}

async function pushTheme() {
  if (!sharesTheme()) return;
  await tryInvoke("set_app_theme", { theme: currentAccent(), appearance: currentTheme() });
}

// In the vault the accent is called `theme`, and light or dark `appearance`.
function adopt({ theme: accent, appearance: theme }) {
  if (oneOf(ACCENTS, accent) && accent !== currentAccent()) setAccent(accent);
  if (oneOf(THEMES, theme) && theme !== currentTheme()) setTheme(theme);
}

function setTheme(theme) {
  store("theme", theme);
  applyTheme();
}

function setAccent(accent) {
  store("accent", accent);
  applyAccent();
}

function applyTheme() {
  const theme = currentTheme() === "system" ? null : currentTheme();
  if (theme) root.dataset.theme = theme;
  else delete root.dataset.theme;
  tryInvoke("set_window_theme", { theme }).then(sendTitleBarColors);
}

function applyAccent() {
  if (currentAccent() === "spruce") delete root.dataset.accent;
  else root.dataset.accent = currentAccent();
}

function sendTitleBarColors() {
  if (isMac) return;
  const color = (name) => getComputedStyle(root).getPropertyValue(name).trim();
  tryInvoke("set_title_bar_colors", { bg: color("--bg"), text: color("--text") });
}
