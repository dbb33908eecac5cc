import assert from "node:assert/strict";
import { test } from "node:test";
import { codeIn, finishSetup, startAccount, startComputer } from "../support/onboarding.js";
import { BLANK_PAGE, convert, drawnPage, pdfOf, pngOf, scannedPage } from "../support/pictures.js";

const MAX_FILE_BYTES = 25 << 20;
const TOO_LARGE = "The file is too large.";
const NOT_A_PICTURE = "This is not a PNG, JPEG or PDF file.";
const BAD_PDF = "This PDF could not be read (is it password-protected?).";
const NO_CODE =
  "No Tindrell setup code was found in this file. Try a sharper photo, or paste the code.";

/** Turned, seen at an angle, blurred, grey on grey, grainy, and small among 12 megapixels. */
const POOR_PHOTO = [
  "-filter point -resize 600x600 -filter triangle -bordercolor white -border 100",
  "-virtual-pixel white -distort Perspective 0,0,40,30,800,0,770,90,800,800,750,720,0,800,20,790",
  "-background white -rotate 17 +repage -blur 0x2 -seed 1 -attenuate 0.3 +noise Gaussian",
  "-extent 4000x3000-2300-1400 +level 35%,70% -type TrueColor -quality 70",
].join(" ");

const half = (file) => file.subarray(0, file.length / 2);
const padded = (file, size) => Buffer.concat([file], size);

function patched(file, offset, hex) {
  const copy = Buffer.from(file);
  copy.write(hex, offset, "hex");
  return copy;
}

test("the Emergency Kit as a file", async (t) => {
  const { server, first, secretKey, accountId } = await startAccount(t);
  const second = await startComputer(t, "Laptop");
  const kit = await first.call("kit_qr");
  const join = (await second.call("join_start", { serverUrl: server.url })).qr_svg;
  const png = pngOf(kit);
  const square = (steps) => convert(png, `-filter point -resize 600x600 ${steps}`, "jpeg");
  const jpeg = square("");
  const pdf = pdfOf([drawnPage(kit)]);

  await t.test("another reader finds the setup code in the image", () => {
    assert.equal(
      codeIn(kit),
      `tindrell://setup/v1?s=${encodeURIComponent(server.url)}` +
        `&a=${accountId.replaceAll("-", "")}&k=${secretKey.replaceAll("-", "")}`,
    );
  });

  await t.test("pictures and PDFs of it are read", async () => {
    const inkOnNothing = "-negate -background black -alpha shape";
    const files = {
      png,
      "black ink on transparent black": convert(png, inkOnNothing, "png32"),
      "the same with a palette": convert(png, inkOnNothing, "png8"),
      "interlaced, 16 bits": convert(png, `${inkOnNothing} -interlace PNG`, "png64"),
      "the largest file": padded(png, MAX_FILE_BYTES),
      jpeg,
      progressive: square("-interlace JPEG"),
      cmyk: square("-colorspace CMYK"),
      "a poor photo": convert(png, POOR_PHOTO, "jpeg"),
      "a printed kit": pdf,
      "a scanned kit": pdfOf([scannedPage(jpeg, 600)]),
      "after another code": pdfOf([drawnPage(join), drawnPage(kit)]),
      "on page ten": pdfOf([...Array(9).fill(BLANK_PAGE), drawnPage(kit)]),
    };
    for (const [name, file] of Object.entries(files)) {
      const read = await second.call("setup_from_file", file).catch((error) => error.message);
      assert.equal(read.account_id, accountId, `${name}: ${read}`);
    }
  });

  await t.test("other files are refused, quietly, and the pending setup stays", async () => {
    const frameSize = jpeg.indexOf("ffc0", 0, "hex") + 5;
    const key = `<${"5a".repeat(32)}>`;
    const encryption = `/Encrypt<</Filter/Standard/V 1/R 2/P -4/O${key}/U${key}>>/ID[${key}${key}]`;
    const files = [
      ["one byte too many", padded(png, MAX_FILE_BYTES + 1), TOO_LARGE],
      ["a PNG of 12000 by 10001", patched(png, 16, "00002ee000002711"), TOO_LARGE],
      ["a PNG beyond all sizes", patched(png, 16, "ff".repeat(8)), TOO_LARGE],
      ["a JPEG of 12000 by 10001", patched(jpeg, frameSize, "27112ee0"), TOO_LARGE],
      ["a JPEG beyond all sizes", patched(jpeg, frameSize, "ffffffff"), TOO_LARGE],
      ["nothing", Buffer.alloc(0), NOT_A_PICTURE],
      ["a GIF", convert(png, "", "gif"), NOT_A_PICTURE],
      ["half a PNG", half(png), NOT_A_PICTURE],
      ["a damaged PNG", patched(png, png.indexOf("IDAT") + 40, "deadbeef"), NOT_A_PICTURE],
      ["half a JPEG", half(jpeg), NOT_A_PICTURE],
      ["a damaged JPEG", patched(jpeg, jpeg.length >> 1, "ffd9"), NOT_A_PICTURE],
      ["a PDF behind other bytes", Buffer.concat([Buffer.from("\n"), pdf]), NOT_A_PICTURE],
      ["half a PDF", half(pdf), BAD_PDF],
      ["an encrypted PDF", pdfOf([drawnPage(kit)], encryption), BAD_PDF],
      ["a PDF of half a JPEG", pdfOf([scannedPage(patched(jpeg, 2000, "ffd9"), 600)]), NO_CODE],
      ["a PDF without pages", pdfOf([]), NO_CODE],
      ["on page eleven", pdfOf([...Array(10).fill(BLANK_PAGE), drawnPage(kit)]), NO_CODE],
      ["a join code", pngOf(join), NO_CODE],
      ["one pixel", convert(png, "-resize 1x1", "png"), NO_CODE],
      ["no file at all", {}, "Expected the file's bytes."],
    ];
    for (const [name, file, error] of files) {
      assert.equal(await second.failure("setup_from_file", file), error, name);
    }
    assert.equal(
      await second.failure("setup_from_text", { text: "?" }),
      "not a Tindrell setup code",
    );

    assert.equal(await finishSetup(second), "pending_approval");
    assert.equal(await second.quit(), 0);
    assert.equal(second.stderr, "");
  });
});
