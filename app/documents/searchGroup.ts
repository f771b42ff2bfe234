// What the general search finds in the documents: number, party, kind, note, date, line
// names and total; newest first. Opening one shows it on the documents screen.
import { currencySymbol } from "../accounts/currency";
import { collect, registerFindGroup, textReader } from "../core/search/find";
import { moneyText } from "../core/values";
import { currentDocs } from "./docsSet";
import { type DocumentRecord, KINDS } from "./record";
import { openDocs } from "./route";

const docText = textReader((doc: DocumentRecord) => [
  doc.no,
  doc.pn,
  KINDS[doc.kind].searchLabel,
  doc.note,
  doc.d,
  ...doc.lines.map((line) => line.n),
  doc.total,
]);

registerFindGroup({
  id: "docs",
  title: "الفواتير والسندات",
  order: 35,
  perm: "docs",
  search: (q, limit) =>
    collect(
      currentDocs(),
      (doc) => docText(doc).includes(q),
      (doc) => ({
        key: doc.id,
        title: KINDS[doc.kind].searchLabel + " " + doc.no,
        who: doc.pn + " ·",
        detail: doc.d,
        figure: moneyText(doc.total) + " " + currencySymbol(doc.cur),
        open: (navigate) => openDocs({ mode: "list", docId: doc.id }, navigate),
      }),
      limit,
      true,
    ),
});
