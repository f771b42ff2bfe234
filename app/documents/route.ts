// How other screens open the documents screen in a given mode or on a given document: the
// request is kept here until the screen takes it, and a screen already shown hears it at once.
import type { DocKind } from "./record";

export type DocsMode = DocKind | "list";

export interface DocsRequest {
  readonly mode?: DocsMode;
  /** A document to show. */
  readonly docId?: string;
}

let pending: DocsRequest | null = null;
const listeners = new Set<() => void>();

export function requestDocs(request: DocsRequest): void {
  pending = request;
  for (const listener of listeners) listener();
}

/** The waiting request, taken once. */
export function takeDocsRequest(): DocsRequest | null {
  const request = pending;
  pending = null;
  return request;
}

export function onDocsRequest(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Opens the documents screen in a mode, or on a document. */
export function openDocs(request: DocsRequest, navigate: (screen: string) => void): void {
  requestDocs(request);
  navigate("docs");
}
