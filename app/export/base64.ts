// Standard Base64 of binary data, for the bridges that take files as text.

// Each chunk must be a whole number of 3-byte groups: a chunk of any other size is padded
// with "=" in the middle of the output and the decoded file is corrupted.
const CHUNK = 3 * 8192;

export function base64FromBytes(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += CHUNK) {
    const chunk = bytes.subarray(start, start + CHUNK);
    parts.push(btoa(String.fromCharCode(...chunk)));
  }
  return parts.join("");
}
