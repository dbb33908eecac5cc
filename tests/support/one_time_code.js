// One-time codes worked out here, apart from the program, for the key that the tests use.

import { createHmac } from "node:crypto";

/** The test key, as bytes and as the base32 text that an item holds. */
export const TOTP_KEY = "12345678901234567890";
export const TOTP_SECRET = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

/** The six-digit code for the 30-second step that holds `unixSeconds`. */
export function totpCode(unixSeconds) {
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(unixSeconds / 30)));
  const mac = createHmac("sha1", TOTP_KEY).update(counter).digest();
  return String((mac.readUInt32BE(mac[19] & 15) & 0x7fffffff) % 1e6).padStart(6, "0");
}
