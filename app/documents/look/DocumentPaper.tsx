// The document as paper: the brand head, the title and number, the party, the lines or the
// amount, the balance, the signatures and the note, in the chosen look and language.
import type { ReactNode } from "react";
import { type EffectiveIdentity, useIdentity } from "../../core/brand";
import { cn } from "../../core/ui/cn";
import { moneyText, quantityText } from "../../core/values";
import { type DocumentRecord, isItemKind } from "../record";
import {
  amountText,
  balanceRows,
  lineTotal,
  partyCaption,
  showsBalance,
  signatureCaptions,
  sumRows,
  voucherAmountLabel,
} from "./content";
import { documentTitle, labelFor } from "./labels";
import "./look.css";
import { useDocLang, useTemplate } from "./state";

/** The logo, when there is one, and the display name in bold. */
export function BrandHead({
  identity,
  className,
}: {
  identity: EffectiveIdentity;
  className?: string;
}) {
  return (
    <div className={cn("dl-brand", className)}>
      {identity.logo && (
        <img className="dl-logo" src={identity.logo} alt="" data-testid="doc-logo" />
      )}
      <strong className="dl-name" data-testid="doc-brand">
        {identity.displayName}
      </strong>
    </div>
  );
}

/** Two signature boxes with their captions. */
export function SignatureStrip({
  captions = ["توقيع المحاسب", "توقيع واعتماد الطرف الآخر"],
}: {
  captions?: readonly [string, string];
}) {
  return (
    <div className="dl-sign" data-testid="doc-sign">
      {captions.map((caption) => (
        <div key={caption}>
          <i />
          <span>{caption}</span>
        </div>
      ))}
    </div>
  );
}

function Row({
  label,
  children,
  className,
}: {
  label: string;
  children: ReactNode;
  className?: string;
}) {
  return (
    <div className={cn("dl-row", className)}>
      <span>{label}</span>
      <span>{children}</span>
    </div>
  );
}

export function DocumentPaper({
  doc,
  canSeeBalance,
}: {
  doc: DocumentRecord;
  canSeeBalance: boolean;
}) {
  const identity = useIdentity();
  const [template] = useTemplate();
  const [lang] = useDocLang();
  const L = (s: string) => labelFor(lang, s);
  const [signRight, signLeft] = signatureCaptions(doc.kind);
  return (
    <article
      className={cn("dl-paper", "dl-t-" + template)}
      dir={lang === "en" ? "ltr" : "rtl"}
      lang={lang}
      data-nolang=""
      data-template={template}
      data-testid="doc-paper"
    >
      <header className="dl-head">
        <BrandHead identity={identity} />
        {identity.companyLine && <p className="dl-line">{identity.companyLine}</p>}
      </header>
      <div className="dl-body">
        <div className="dl-titlebar">
          <h2 className="dl-title" data-testid="doc-title">
            {documentTitle(doc, lang)}
          </h2>
          <div className="dl-meta">
            <span>
              {L("رقم") + ": "}
              <b>{doc.no}</b>
            </span>
            <span>
              {L("التاريخ") + ": "}
              <b>{doc.d}</b>
            </span>
          </div>
        </div>
        <section className="dl-box dl-party">
          <span className="dl-caption">{L(partyCaption(doc.kind))}</span>
          <strong>{doc.pn || "-"}</strong>
        </section>
        {isItemKind(doc.kind) ? (
          <>
            <table className="dl-lines" data-testid="doc-lines">
              <thead>
                <tr>
                  {["#", "الصنف", "الكمية", "السعر", "الإجمالي"].map((h) => (
                    <th key={h}>{L(h)}</th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {doc.lines.map((line, i) => (
                  <tr key={i}>
                    <td>{i + 1}</td>
                    <td>{line.n}</td>
                    <td>{quantityText(line.q)}</td>
                    <td>{moneyText(line.p)}</td>
                    <td>{moneyText(lineTotal(line))}</td>
                  </tr>
                ))}
              </tbody>
            </table>
            <div className="dl-foot">
              <div className="dl-box dl-sums" data-testid="doc-sums">
                {sumRows(doc, lang).map((row) => (
                  <Row
                    key={row.key}
                    label={row.label}
                    className={row.key === "total" ? "dl-total" : undefined}
                  >
                    {row.amount}
                  </Row>
                ))}
              </div>
            </div>
          </>
        ) : (
          <section className="dl-box dl-amount" data-testid="doc-amount">
            <span className="dl-caption">{L(voucherAmountLabel(doc.kind))}</span>
            <strong className="dl-big">{amountText(doc.total, doc.cur)}</strong>
            {doc.note && <p className="dl-for">{L("عن") + ": " + doc.note}</p>}
          </section>
        )}
        {showsBalance(doc, canSeeBalance) && (
          <div className="dl-foot">
            <div className="dl-box dl-sums dl-balance" data-testid="doc-balance">
              {balanceRows(doc, lang).map(([label, value], i) => (
                <Row key={label} label={label}>
                  {i === 1 ? <b>{value}</b> : value}
                </Row>
              ))}
            </div>
          </div>
        )}
        <SignatureStrip captions={[L(signRight), L(signLeft)]} />
        {identity.note && <p className="dl-note">{identity.note}</p>}
      </div>
    </article>
  );
}
