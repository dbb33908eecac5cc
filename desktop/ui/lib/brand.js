import { h, svg } from "./dom.js";

const WING = "M15.5 12Q9 12 5.5 7.5M16.5 15.5Q10.5 16.5 7 13.5M17 19Q13 20.5 10 19";
const KEY = "M20.5 17v9M20.5 25h3.5M20.5 21.5H23";

/** The mark, a winged key whose bow is an eye, beside the name. */
export function lockup(size = "small") {
  const mark = svg(
    "svg.qx-mark",
    { viewBox: "0 0 32 32", "aria-hidden": "true" },
    svg("rect", { width: 32, height: 32, rx: 8 }),
    svg("path.qx-mark-line", { d: WING + KEY }),
    svg("circle.qx-mark-line", { cx: 20.5, cy: 12, r: 4.8 }),
    svg("circle.qx-mark-pupil", { cx: 20.5, cy: 12, r: 1.7 }),
  );
  return h(`div.qx-lockup.${size}`, {}, mark, h("span", {}, "tindrell"));
}
