// Browser tests only: shows a stored document with its looks and actions over the page, paints
// its PDF, and prepares a logo from an image address, without going through the documents
// screen.
import { createRoot, type Root } from "react-dom/client";
import type { Lang } from "../core/appearance/language";
import { base64FromBytes } from "../export/base64";
import {
  DocumentLooks,
  DocumentPaper,
  DocumentRegister,
  DocumentShareActions,
  documentPdf,
} from "../documents/look";
import { documentsOf } from "../documents/look/register";
import { type LogoResult, prepareLogo } from "../documents/look/logo";
import type { DocumentRecord } from "../documents/record";
import { docsSet } from "../safety/bin/binSets";

export interface DocProbe {
  show(id: string, canSeeBalance?: boolean): boolean;
  /** Shows the register over the page; a row opens its document. */
  register(): void;
  hide(): void;
  /** The document's PDF as base64. */
  pdf(id: string, lang: Lang, canSeeBalance?: boolean): Promise<string>;
  logo(address: string): Promise<LogoResult>;
}

function stored(id: string): DocumentRecord | undefined {
  return documentsOf(docsSet.get()).find((doc) => doc.id === id);
}

let root: Root | null = null;
let host: HTMLElement | null = null;

function mount(): Root {
  probe.hide();
  host = document.createElement("div");
  host.dataset.testid = "doc-probe";
  host.className = "fixed inset-0 z-50 overflow-auto bg-page p-6";
  document.body.appendChild(host);
  root = createRoot(host);
  return root;
}

const probe: DocProbe = {
  show(id, canSeeBalance = true) {
    const doc = stored(id);
    if (!doc) return false;
    mount().render(
      <div className="mx-auto flex max-w-5xl flex-col gap-5">
        <DocumentLooks />
        <DocumentPaper doc={doc} canSeeBalance={canSeeBalance} />
        <DocumentShareActions doc={doc} canSeeBalance={canSeeBalance} />
      </div>,
    );
    return true;
  },
  register() {
    mount().render(
      <div className="mx-auto max-w-6xl">
        <DocumentRegister onOpen={(doc) => probe.show(doc.id)} />
      </div>,
    );
  },
  hide() {
    root?.unmount();
    host?.remove();
    root = null;
    host = null;
  },
  async pdf(id, lang, canSeeBalance = true) {
    const doc = stored(id);
    if (!doc) throw new Error("no document " + id);
    return base64FromBytes(await documentPdf(doc, lang, canSeeBalance));
  },
  async logo(address) {
    const blob = await (await fetch(address)).blob();
    return prepareLogo(blob);
  },
};

export function installDocProbe(): void {
  (window as unknown as { __kvDoc?: DocProbe }).__kvDoc = probe;
}
