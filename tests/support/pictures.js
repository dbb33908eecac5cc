// Pictures and PDFs of QR codes, made and read by programs that are not ours: ImageMagick and zbar.

import { execFileSync } from "node:child_process";
import { deflateSync } from "node:zlib";

const run = (program, args, input) =>
  execFileSync(program, args, { input, maxBuffer: 1 << 28, stdio: "pipe" });

/** `picture` after ImageMagick's `steps`, written as `format`, such as "png" or "png32". */
export const convert = (picture, steps, format) =>
  run("convert", ["-", ...steps.split(" ").filter(Boolean), `${format}:-`], picture);

/** The text of the one QR code in a picture. */
export const scan = (picture) =>
  run("zbarimg", ["--quiet", "--raw", "--nodbus", "-Sdisable", "-Sqrcode.enable", "-"], picture)
    .toString()
    .trimEnd();

/** The side of the image in a data URL, and its dark squares as `[x, y, side]`. */
function readSvg(dataUrl) {
  const svg = decodeURIComponent(dataUrl.replace("data:image/svg+xml;charset=utf-8,", ""));
  const squares = [...svg.matchAll(/M(\d+) (\d+)h(\d+)v\3H\1V\2/g)];
  return {
    side: Number(svg.match(/ width="(\d+)"/)[1]),
    squares: squares.map((match) => match.slice(1).map(Number)),
  };
}

/** The image in a data URL as a PNG file. */
export function pngOf(dataUrl) {
  const { side, squares } = readSvg(dataUrl);
  const pixels = Buffer.alloc(side * side, 255);
  for (const [x, y, size] of squares) {
    for (let row = y; row < y + size; row++) pixels.fill(0, row * side + x, row * side + x + size);
  }
  return convert(Buffer.concat([Buffer.from(`P5 ${side} ${side} 255\n`), pixels]), "", "png");
}

/** A page that draws the image in a data URL as shapes, the way a browser prints it. */
export function drawnPage(dataUrl) {
  const squares = readSvg(dataUrl).squares.map(([x, y, size]) => `${x} ${y} ${size} ${size} re`);
  return { content: `0.55 0 0 -0.55 200 600 cm ${squares.join(" ")} f` };
}

/** A page that shows a square JPEG, the way a scanner writes it. */
export function scannedPage(jpeg, side) {
  return {
    content: "300 0 0 300 100 300 cm /Scan Do",
    image: stream(
      `/Subtype/Image/Width ${side}/Height ${side}/BitsPerComponent 8/ColorSpace/DeviceGray` +
        "/Filter/DCTDecode",
      jpeg,
    ),
  };
}

export const BLANK_PAGE = { content: "", box: "0 0 50 50" };

const stream = (entries, bytes) =>
  `<<${entries}/Length ${bytes.length}>>stream\n${bytes.toString("latin1")}\nendstream`;

/** A PDF file. `trailer` holds further entries of its trailer. */
export function pdfOf(pages, trailer = "") {
  const objects = ["<</Type/Catalog/Pages 2 0 R>>", null];
  const add = (object) => `${objects.push(object)} 0 R`;
  const kids = pages.map(({ content, image, box = "0 0 595 842" }) => {
    const contents = add(stream("/Filter/FlateDecode", deflateSync(content)));
    const resources = image ? `/XObject<</Scan ${add(image)}>>` : "";
    return add(
      `<</Type/Page/Parent 2 0 R/MediaBox[${box}]/Contents ${contents}/Resources<<${resources}>>>>`,
    );
  });
  objects[1] = `<</Type/Pages/Count ${kids.length}/Kids[${kids.join(" ")}]>>`;

  let file = "%PDF-1.4\n";
  let table = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  objects.forEach((object, index) => {
    table += `${String(file.length).padStart(10, "0")} 00000 n \n`;
    file += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const end = `trailer\n<</Size ${objects.length + 1}/Root 1 0 R${trailer}>>`;
  return Buffer.from(`${file}${table}${end}\nstartxref\n${file.length}\n%%EOF\n`, "latin1");
}
