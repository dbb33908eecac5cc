// Other programs that a test runs.

import { execFile, spawn } from "node:child_process";
import { once } from "node:events";
import { readdirSync, readFileSync } from "node:fs";
import { promisify } from "node:util";

/** Runs a tool to its end and resolves to what it printed. Rejects when it fails. */
export async function runTool(tool, args, env) {
  return (await promisify(execFile)(tool, args.map(String), { env })).stdout;
}

const cleanUps = new WeakMap();

/**
 * Like `t.after`, but last in, first out, so that a program ends before the services that it uses.
 * The TPM library leaks when its TPM dies in mid-connection, which a sanitizer would report.
 */
export function cleanUp(t, step) {
  if (!cleanUps.has(t)) t.after(() => cleanUps.get(t)());
  const earlier = cleanUps.get(t);
  cleanUps.set(t, () => step().finally(earlier));
}

export function terminate(pid) {
  try {
    process.kill(pid, "SIGTERM");
  } catch {
    // It has ended already.
  }
}

/** Whether the process runs, or with the negative of a group's id, whether any of the group does. */
export function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return error.code === "EPERM";
  }
}

/** Whether the process has ended, as a zombie that nobody has reaped yet too. */
export function hasEnded(pid) {
  try {
    return /^State:\s+Z/m.test(readFileSync(`/proc/${pid}/status`, "utf8"));
  } catch {
    return true;
  }
}

/** Whether the process is stopped, by a signal or a debugger, and not yet reaped. */
export function isStopped(pid) {
  try {
    return /^State:\s+[Tt]/m.test(readFileSync(`/proc/${pid}/status`, "utf8"));
  } catch {
    return false;
  }
}

/** The fields of a process's status line after its name: state, parent, group, ..., start time. */
function statusFields(pid) {
  const status = readFileSync(`/proc/${pid}/stat`, "utf8");
  return status.slice(status.lastIndexOf(")") + 2).split(" ");
}

/**
 * What is left of the group `id` once its leader has gone: none where a leader heads it again,
 * since then its number has been given to a group that is not ours.
 */
function leftOfGroup(id) {
  const members = [];
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (Number(statusFields(entry)[2]) === id) members.push(Number(entry));
    } catch {
      // It has ended meanwhile.
    }
  }
  return members.includes(id) ? [] : members;
}

/**
 * Whether `pid` is still the process that it is now. A number is given again once its process
 * has ended, and on a busy machine within seconds.
 */
export function sameProcess(pid) {
  const startTime = () => {
    try {
      return statusFields(pid)[19];
    } catch {
      return null; // It has ended.
    }
  };
  const started = startTime();
  return () => started !== null && startTime() === started;
}

/**
 * Starts a process in a group of its own, so that `stop` also ends whatever it has started.
 * `ended` is a promise of its status and signal, and `log` gives its standard error so far.
 */
export function startGroup(program, args, options) {
  const child = spawn(program, args, { ...options, detached: true });
  const ended = once(child, "exit");
  let log = "";
  child.stderr?.on("data", (chunk) => (log += chunk));

  // Until its leader has been reaped, no other group can have the group's number.
  let reaped = false;
  child.once("exit", () => (reaped = true));
  function terminateGroup() {
    if (!reaped) return terminate(-child.pid);
    for (const pid of leftOfGroup(child.pid)) terminate(pid);
  }
  process.once("exit", terminateGroup);

  async function stop() {
    process.off("exit", terminateGroup);
    terminateGroup();
    await ended;
  }

  return { child, pid: child.pid, ended, log: () => log, stop };
}
