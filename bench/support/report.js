export function median(samples) {
  return [...samples].sort((a, b) => a - b)[samples.length >> 1];
}

/** Prints one row of the table. Work with a fixed budget passes that as its floor, and limit 1. */
export function report(work, measured, floor, limit, unit = "ms") {
  const ratio = measured / floor;
  const amount = (value) => `${value.toFixed(2)} ${unit}`;
  const verdict = ratio <= limit ? "ok" : "MISSED";
  const cells = [work, amount(measured), amount(floor), ratio.toFixed(2), limit, verdict];
  console.log(`| ${cells.join(" | ")} |`);
}
