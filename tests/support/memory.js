// Searches the memory of a running process, as a debugger or a core dump would show it. The
// process must descend from this one, unless this one is root's.

import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { closeSync, openSync, readdirSync, readFileSync, readSync } from "node:fs";
import { eventually } from "./eventually.js";
import { hasEnded } from "./processes.js";

const PAGE = 4096;
const PAGES_PER_READ = 4096;
/** An allocator writes over the start of what it takes back, so a part of a secret counts too. */
const PIECE = 12;
const PRESENT_OR_SWAPPED = 0xc0;

const procFile = (pid, name) => readFileSync(`/proc/${pid}/${name}`, "utf8");

/** A sanitizer keeps freed memory as it was, and reserves more than can be searched. */
export const isSanitized = (pid) => /lib[at]san/.test(procFile(pid, "maps"));

function writableMappings(pid) {
  const rows = procFile(pid, "maps").matchAll(/^(\w+)-(\w+) rw\S+ \S+ \S+ \S+ *(.*)$/gm);
  return [...rows].map(([, start, end, name]) => ({
    first: parseInt(start, 16) / PAGE,
    end: parseInt(end, 16) / PAGE,
    name: name || "[anonymous]",
  }));
}

/** Less, or nothing, where the process has given the range up meanwhile. */
function readAt(file, position, size) {
  const buffer = Buffer.allocUnsafeSlow(size);
  try {
    return buffer.subarray(0, readSync(file, buffer, 0, size, BigInt(position)));
  } catch (error) {
    if (error.code === "EIO") return Buffer.alloc(0);
    throw error;
  }
}

/** The runs of pages that were ever touched: a script engine reserves gigabytes that are not. */
function* usedRuns(pagemap, { first, end }) {
  let start = null;
  for (let base = first; base < end; base += PAGES_PER_READ) {
    const entries = readAt(pagemap, base * 8, Math.min(PAGES_PER_READ, end - base) * 8);
    for (let index = 0; index < entries.length / 8; index++) {
      if (entries[index * 8 + 7] & PRESENT_OR_SWAPPED) {
        start ??= base + index;
      } else if (start !== null) {
        yield [start * PAGE, (base + index - start) * PAGE];
        start = null;
      }
    }
  }
  if (start !== null) yield [start * PAGE, (end - start) * PAGE];
}

function piecesOf(secret) {
  const starts = [secret.length - PIECE];
  for (let start = 0; start < secret.length - PIECE; start += PIECE) starts.push(start);
  const pieces = starts.map((start) => secret.slice(start, start + PIECE));
  if (typeof secret !== "string") return pieces;
  return pieces.flatMap((piece) => [Buffer.from(piece), Buffer.from(piece, "utf16le")]);
}

/**
 * Which of `secrets` the process holds, whole or in part, as `{name: [where, …]}`. Each is a Buffer
 * or an ASCII text, which is sought with one byte a character (UTF-8, Latin-1) and with two.
 */
export function findInMemory(pid, secrets) {
  const sought = Object.entries(secrets).map(([name, secret]) => [name, piecesOf(secret)]);
  const [memory, pagemap] = ["mem", "pagemap"].map((name) => openSync(`/proc/${pid}/${name}`));
  const found = {};
  try {
    for (const mapping of writableMappings(pid)) {
      for (const [address, size] of usedRuns(pagemap, mapping)) {
        const contents = readAt(memory, address, size);
        for (const [name, pieces] of sought) {
          const piece = pieces.find((each) => contents.includes(each));
          if (!piece) continue;
          const depth = mapping.end * PAGE - address - contents.indexOf(piece);
          (found[name] ??= []).push(
            `${mapping.name} of ${mapping.end - mapping.first} pages, ${depth} bytes from its end`,
          );
        }
      }
    }
  } finally {
    [memory, pagemap].forEach((file) => closeSync(file));
  }
  return found;
}

/** The process and all that descend from it, such as the web view's processes. */
export function processTree(pid) {
  const children = (each) => {
    try {
      const tasks = readdirSync(`/proc/${each}/task`);
      return tasks.flatMap((task) => procFile(each, `task/${task}/children`).match(/\d+/g) ?? []);
    } catch {
      return []; // It has ended meanwhile.
    }
  };
  const tree = [pid];
  for (let index = 0; index < tree.length; index++) tree.push(...children(tree[index]).map(Number));
  return tree;
}

/** The processes under `pid` that run web pages, but for those that have ended already. */
export const pageProcesses = (pid) =>
  processTree(pid).filter((each) => {
    try {
      return /^WebKitWebProces\n$/.test(procFile(each, "comm")) && !hasEnded(each);
    } catch {
      return false; // It has ended meanwhile.
    }
  });

/**
 * As `findInMemory`, over the process and its descendants, or with `descendants` over those alone;
 * each place names its process.
 */
export function findInTree(pid, secrets, { descendants = false } = {}) {
  const found = {};
  for (const each of processTree(pid).slice(descendants ? 1 : 0)) {
    let name, places;
    try {
      name = procFile(each, "comm").trim();
      places = findInMemory(each, secrets);
    } catch (error) {
      if (error.code === "ENOENT" || error.code === "ESRCH") continue; // It has ended.
      throw error;
    }
    for (const [secret, where] of Object.entries(places)) {
      (found[secret] ??= []).push(...where.map((place) => `${name}: ${place}`));
    }
  }
  return found;
}

/** A secret that no memory holds by chance. */
export const randomText = () => randomBytes(24).toString("base64url");

/**
 * Threads that were at work when the vault locked may take a moment to let go, and so may a
 * process that is ending. With `tree`, the process's descendants count too; with `descendants`,
 * they alone.
 */
export async function assertForgotten(pid, secrets, { tree = false, descendants = false } = {}) {
  const find =
    tree || descendants ? (...args) => findInTree(...args, { descendants }) : findInMemory;
  let found;
  const isClean = () => Object.keys((found = find(pid, secrets))).length === 0;
  await eventually("the secrets to go", isClean).catch(() => {});
  assert.deepEqual(found, {});
}
