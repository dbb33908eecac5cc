import { svg } from "./dom.js";

const circle = (x, y, r) => `M${x - r} ${y}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;
const EYE = `M2.5 12Q6 5.5 12 5.5T21.5 12Q18 18.5 12 18.5T2.5 12z${circle(12, 12, 2.8)}`;

function gear() {
  const corners = [];
  for (let tooth = 0; tooth < 8; tooth++) {
    for (const [degrees, radius] of [
      [-15, 7],
      [-9, 9.5],
      [9, 9.5],
      [15, 7],
    ]) {
      const angle = ((tooth * 45 + degrees) * Math.PI) / 180;
      corners.push([Math.cos(angle), Math.sin(angle)].map((v) => (12 + v * radius).toFixed(2)));
    }
  }
  return `M${corners.join("L")}z${circle(12, 12, 3)}`;
}

// Outlines in a box of 24 units.
const PATHS = {
  check: "M5 12.5l4.5 4.5L19 7.5",
  clock: `${circle(12, 12, 9)}M12 7v5l3.2 2`,
  copy: "M11 9h7a2 2 0 0 1 2 2v7a2 2 0 0 1-2 2h-7a2 2 0 0 1-2-2v-7a2 2 0 0 1 2-2zM5.5 15A2 2 0 0 1 4 13V6a2 2 0 0 1 2-2h7a2 2 0 0 1 2 1.5",
  eye: EYE,
  eyeOff: `${EYE}M4 20L20 4`,
  gear: gear(),
  info: `${circle(12, 12, 9)}M12 11v5.5M12 7.7v.1`,
  key: `${circle(8, 15.5, 4.5)}M11.3 12.2L20 3.5M17 6.5l3 3M14 9.5l2 2`,
  laptop: "M5 16V7a1.5 1.5 0 0 1 1.5-1.5h11A1.5 1.5 0 0 1 19 7v9zM2.5 19h19",
  lock: "M7 10.5h10a2 2 0 0 1 2 2v6a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2v-6a2 2 0 0 1 2-2zM8 10.5v-3a4 4 0 0 1 8 0v3M12 14.5v2",
  offline:
    "M2.5 9.5a14 14 0 0 1 19 0M6 13.2a9 9 0 0 1 12 0M9.3 16.6a4.2 4.2 0 0 1 5.4 0M12 20v.1M4 3.5l16 17",
  plus: "M12 5v14M5 12h14",
  search: `${circle(10.5, 10.5, 6.5)}M15.5 15.5L20 20`,
  star: "M12 3.5l2.7 5.5 6 .9-4.4 4.2 1.1 6-5.4-2.8-5.4 2.8 1.1-6L3.3 9.9l6-.9z",
  stop: "M8.3 3h7.4L21 8.3v7.4L15.7 21H8.3L3 15.7V8.3zM12 7.5V13M12 16.3v.1",
  sync: "M4.2 10.5a8 8 0 0 1 14.6-2.7M19.5 3.5v4.7h-4.7M19.8 13.5a8 8 0 0 1-14.6 2.7M4.5 20.5v-4.7h4.7",
  tag: "M3.5 5A1.5 1.5 0 0 1 5 3.5h6.5l8.6 8.6a1.5 1.5 0 0 1 0 2.1l-5.9 5.9a1.5 1.5 0 0 1-2.1 0l-8.6-8.6zM8 8v.1",
  warning: "M12 3.8l9.3 16.2H2.7zM12 10v4.2M12 17.1v.1",
};

/** A line icon in the text's colour. Without a label it is decoration. */
export function icon(name, label) {
  const role = label ? { role: "img", "aria-label": label } : { "aria-hidden": "true" };
  return svg("svg.qx-icon", { viewBox: "0 0 24 24", ...role }, svg("path", { d: PATHS[name] }));
}
