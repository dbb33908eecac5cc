// Bundles the page into the flat folder that the program embeds: node desktop/ui/bundle.js <outdir>

import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "esbuild";

if (process.argv.length !== 3) {
  console.error("usage: node bundle.js <outdir>");
  process.exit(2);
}
const outdir = resolve(process.argv[2]);

try {
  await build({
    absWorkingDir: dirname(fileURLToPath(import.meta.url)),
    entryPoints: { index: "index.html", app: "main.js" },
    outdir,
    bundle: true,
    minify: true,
    format: "esm",
    target: ["safari16", "chrome110"],
    loader: { ".html": "copy", ".woff2": "file" },
    assetNames: "[name]",
    logLevel: "warning",
  });
} catch {
  process.exit(1); // esbuild has printed the reason.
}
