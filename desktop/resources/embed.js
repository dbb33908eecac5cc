// Writes the C++ source that carries a folder's files, compressed, inside the program:
// node embed.js <folder> <out.cpp>

import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync } from "node:zlib";

const [folder, out] = process.argv.slice(2);

const files = readdirSync(folder, { recursive: true })
  .filter((name) => statSync(join(folder, name)).isFile())
  .sort()
  .map((name, index) => {
    const content = readFileSync(join(folder, name));
    return {
      array: `constexpr uint8_t kFile${index}[] = {${brotliCompressSync(content).join()}};`,
      row: `    {${JSON.stringify(name)}, ${content.length}, kFile${index}},`,
    };
  });

writeFileSync(
  out,
  `#include "desktop/src/embedded_files.h"

namespace tindrell::desktop {
namespace {
${files.map((file) => file.array).join("\n")}

constexpr platform::EmbeddedFile kFiles[] = {
${files.map((file) => file.row).join("\n")}
};
}  // namespace

std::span<const platform::EmbeddedFile> embedded_files() {
  return kFiles;
}

}  // namespace tindrell::desktop
`,
);
