// Local storage, for what is not secret. Where there is none, values hold until the program ends.

const stored = new Map();

export function load(key) {
  try {
    return stored.get(key) ?? localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function store(key, value) {
  stored.set(key, value);
  try {
    localStorage.setItem(key, value);
  } catch {}
}
