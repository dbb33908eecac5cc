// Bundles the page into the folder that the program embeds: node desktop/ui/bundle.js <outdir>

import { readFileSync, writeFileSync } from "node:fs";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "esbuild";

if (process.argv.length !== 3) {
  console.error("usage: node bundle.js <outdir>");
  process.exit(2);
}
const outdir = resolve(process.argv[2]);
const here = dirname(fileURLToPath(import.meta.url));

const { metafile } = await build({
  absWorkingDir: here,
  entryPoints: { app: "main.js" },
  outdir: join(outdir, "assets"),
  entryNames: "[name]-[hash]",
  bundle: true,
  minify: true,
  metafile: true,
  format: "esm",
  target: ["safari16", "chrome110"],
  loader: { ".woff2": "file" },
  logLevel: "warning",
}).catch(() => process.exit(1)); // esbuild has printed the reason.

const assets = Object.keys(metafile.outputs).map((path) => basename(path));
const hashed = (_, extension) => assets.find((name) => name.endsWith(extension));
const document = readFileSync(join(here, "index.html"), "utf8");
writeFileSync(join(outdir, "index.html"), document.replace(/app-HASH(\.\w+)/g, hashed));
