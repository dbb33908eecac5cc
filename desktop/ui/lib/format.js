// Small text formats. Times are Unix seconds.

const MINUTE = 60;
const HOUR = 3600;
const DAY = 86_400;
const TILE_COUNT = 8;

export const unixNow = () => Date.now() / 1000;

export const errorText = (failure) =>
  failure instanceof Error ? failure.message : String(failure);

export const inGroupsOfFour = (text) => (text ?? "").match(/.{1,4}/g)?.join(" ") ?? "";

export const counted = (count, noun) => `${count} ${noun}${count > 1 ? "s" : ""}`;

export const withoutScheme = (origin) => origin.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "");

export const localTime = (time) => new Date(time * 1000).toLocaleString();

/** The server writes its times as date texts rather than as seconds. */
export const localServerTime = (text) => new Date(text).toLocaleString();

export function relativeTime(time, now = unixNow()) {
  const age = now - time;
  if (age < MINUTE) return "just now";
  if (age < HOUR) return `${Math.floor(age / MINUTE)} min ago`;
  if (age < DAY) return `${Math.floor(age / HOUR)} h ago`;
  return localTime(time);
}

export function minutesAndSeconds(seconds) {
  return `${Math.floor(seconds / MINUTE)}:${String(seconds % MINUTE).padStart(2, "0")}`;
}

/** The colour (1 to 8) and the letter of a title's tile. They depend on the title alone. */
export function tileOf(title) {
  let hash = 7;
  for (const character of title) hash = (hash * 31 + character.charCodeAt(0)) >>> 0;
  const [first = "?"] = title.trim();
  return { number: (hash % TILE_COUNT) + 1, letter: first.toUpperCase() };
}

/** Splits a secret into runs of "digit", "letter" and "symbol", so that 0 and O can be told apart. */
export function secretRuns(secret) {
  const runs = secret.matchAll(/(\p{Nd}+)|([\p{L}\p{M}\s]+)|[^\p{Nd}\p{L}\p{M}\s]+/gu);
  return [...runs].map(([text, digits, letters]) => ({
    text,
    kind: digits ? "digit" : letters ? "letter" : "symbol",
  }));
}

/** How a one-time code is shown and how it is read aloud: in two halves, if it has the usual form. */
export function spellCode(code) {
  if (!/^[0-9]{6,8}$/.test(code)) return { shown: code, spoken: code };
  const middle = Math.floor(code.length / 2);
  const halves = [code.slice(0, middle), code.slice(middle)];
  return {
    shown: halves.join("\u2009"),
    spoken: halves.map((half) => [...half].join(" ")).join(", "),
  };
}
