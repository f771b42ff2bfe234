// Above the document: the page zoom, the look of the paper and the language it is written in.
import { ZoomControl } from "../../core/appearance/ThemeScreen";
import type { Lang } from "../../core/appearance/language";
import { toast } from "../../core/ui/toast";
import { cn } from "../../core/ui/cn";
import "./look.css";
import { useDocLang, useTemplate } from "./state";
import { TEMPLATES } from "./templates";

const LANGS: readonly (readonly [Lang, string])[] = [
  ["ar", "العربية"],
  ["en", "English"],
];

export function DocumentLooks() {
  const [template, setTemplate] = useTemplate();
  const [lang, setLang] = useDocLang();
  return (
    <div className="dl-noprint flex flex-col gap-4 print:hidden" data-testid="doc-looks">
      <ZoomControl />
      <div className="flex flex-col gap-2">
        <h3 className="font-semibold text-ink" id="dl-template-label">
          شكل الفاتورة
        </h3>
        <div
          role="radiogroup"
          aria-labelledby="dl-template-label"
          className="grid grid-cols-1 gap-2 sm:grid-cols-2 xl:grid-cols-5"
        >
          {TEMPLATES.map((t) => (
            <button
              key={t.key}
              type="button"
              role="radio"
              aria-checked={template === t.key}
              data-testid={"tpl-" + t.key}
              onClick={() => toast(setTemplate(t.key))}
              className={cn(
                "flex items-center gap-3 rounded-xl border bg-card p-3 text-start transition-colors",
                template === t.key ? "border-kv ring-2 ring-kv" : "border-line hover:border-kv/50",
              )}
            >
              <span className={cn("dl-sketch shrink-0", "dl-sketch-" + t.key)} aria-hidden="true">
                <i />
                <i />
                <i />
              </span>
              <span className="flex min-w-0 flex-col">
                <span className="font-bold text-ink">{t.name}</span>
                <span className="text-xs leading-5 text-mute">{t.description}</span>
              </span>
            </button>
          ))}
        </div>
      </div>
      <div className="flex flex-col gap-2" role="radiogroup" aria-label="لغة المستند">
        <h3 className="font-semibold text-ink">لغة المستند</h3>
        <div className="flex gap-2">
          {LANGS.map(([key, name]) => (
            <button
              key={key}
              type="button"
              role="radio"
              aria-checked={lang === key}
              data-testid={"doclang-" + key}
              data-nolang=""
              onClick={() => {
                if (!setLang(key)) toast("مفيش مساحة كفاية");
              }}
              className={cn(
                "rounded-lg border px-4 py-2 font-semibold",
                lang === key ? "border-kv bg-kv text-white" : "border-line bg-card text-ink",
              )}
            >
              {name}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
