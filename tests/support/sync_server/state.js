import { randomBytes } from "node:crypto";

/** Everything the server knows, as plain JSON with byte strings in base64url. */
export const emptyState = () => ({
  /** By account id: the registration's members, with `opaque_record` for the upload. */
  accounts: {},
  /** By device id: `{device_id, name, platform, p256_pk, account_id, approved, revoked_at, created_at}`. */
  devices: {},
  /** By token: `{device_id, expires_at}`. */
  sessions: {},
  /** Logins between their two steps, by login id. */
  logins: {},
  /** Unused tickets by ticket id: `{ticket_id, ticket, expires_at, account_id, device_key_sha256}`. */
  tickets: {},
  /** By rendezvous id: `{device, read_token, expires_at, state, sender_pub, bundle, approver}`. */
  joins: {},
  /**
   * By vault id: `{vault_id, account_id, head_revision, sealed_key, meta}`, with `items` (the
   * current records by item id), `manifest` (or null), and what those replaced, oldest first, in
   * `old_items` and `old_manifests`.
   */
  vaults: {},
  /** Seconds by which the server's clock is ahead. */
  clock_offset: 0,
});

export const now = (state) => Math.floor(Date.now() / 1000) + state.clock_offset;
export const timeText = (seconds) => new Date(seconds * 1000).toISOString();
export const randomToken = (size = 32) => randomBytes(size).toString("base64url");

/** The entry of `table` under `key`, unless it is missing or has expired. */
export function live(state, table, key) {
  const entry = table[key];
  return entry && now(state) < entry.expires_at ? entry : undefined;
}
