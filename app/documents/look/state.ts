// The documents, the chosen look and the document language, as screens read them.
import { useEffect, useMemo, useState } from "react";
import { saveLanguage } from "../../core/appearance/apply";
import { DOC_LANG_EVENT, LANG_KEY, type Lang, readLanguage } from "../../core/appearance/language";
import { useRecordSet } from "../../core/records/shared";
import { rawGet } from "../../core/shell/storage";
import { docsSet } from "../docsSet";
import type { DocumentRecord } from "../record";
import { documentsOf } from "./register";
import { type TemplateKey, readTemplate, templateSet } from "./templates";

export function useDocuments(): readonly DocumentRecord[] {
  const stored = useRecordSet(docsSet);
  return useMemo(() => documentsOf(stored), [stored]);
}

export function useTemplate(): [TemplateKey, (key: TemplateKey) => string] {
  const key = readTemplate(useRecordSet(templateSet));
  return [key, (next) => templateSet.apply(() => next)];
}

/** The document language, redrawn when any screen changes it. */
export function useDocLang(): [Lang, (lang: Lang) => boolean] {
  const [lang, setLang] = useState(() => readLanguage(rawGet(LANG_KEY)).doc);
  useEffect(() => {
    const hear = () => setLang(readLanguage(rawGet(LANG_KEY)).doc);
    window.addEventListener(DOC_LANG_EVENT, hear);
    return () => window.removeEventListener(DOC_LANG_EVENT, hear);
  }, []);
  const choose = (next: Lang) => {
    // The interface language stays as it is; only the documents change.
    const ok = saveLanguage({ app: readLanguage(rawGet(LANG_KEY)).app, doc: next });
    if (ok) setLang(next);
    return ok;
  };
  return [lang, choose];
}
