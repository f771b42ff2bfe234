// Importing a statement file into the shown box: read, preview with the duplicates marked,
// confirm, then append the new rows in one posting. A failed read changes nothing.
import { useState } from "react";
import { readTables } from "../readers/tables";
import { currencySymbol } from "../accounts/currency";
import { Button, Callout, toast } from "../core/ui";
import { moneyText } from "../core/values";
import type { CashBox } from "./cash";
import { LOG_SHEET, addEntries } from "./cashSet";
import {
  type ImportRow,
  READ_FAILED,
  importEntries,
  importedText,
  previewImport,
  readStatementRows,
} from "./statementImport";

interface Loaded {
  readonly file: string;
  readonly rows: readonly ImportRow[];
}

export function StatementImport({ box }: { box: CashBox }) {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [confirming, setConfirming] = useState(false);
  const read = async (file: File) => {
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const sheets = await readTables(bytes, file.name);
      const rows = readStatementRows(sheets.map((sheet) => sheet.rows));
      if (typeof rows === "string") return toast(rows);
      setConfirming(false);
      setLoaded({ file: file.name, rows });
    } catch {
      toast(READ_FAILED);
    }
  };
  const preview = loaded ? previewImport(box, loaded.rows) : null;
  const add = () => {
    if (!loaded || !preview) return;
    if (!confirming) return setConfirming(true);
    const err = addEntries(box.id, importEntries(preview.fresh), LOG_SHEET);
    toast(err || importedText(preview.fresh.length, box.name, preview.duplicates));
    if (!err) setLoaded(null);
  };
  return (
    <div className="flex flex-col gap-3">
      <label className="inline-flex w-fit cursor-pointer items-center rounded-lg border border-line bg-card px-4 py-2 font-semibold">
        استيراد من إكسل
        <input
          type="file"
          accept=".xlsx,.xlsm,.xls,.csv"
          className="sr-only"
          data-testid="import-file"
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = "";
            if (file) void read(file);
          }}
        />
      </label>
      {loaded && preview && (
        <Callout title={"معاينة الاستيراد من «" + loaded.file + "»"}>
          <div className="flex flex-col gap-2" data-testid="import-preview">
            <p>
              {preview.rows.length} صف مفهوم، {preview.fresh.length} جديد، {preview.duplicates} مكرر
              هيتخطى.
            </p>
            <p className="num">
              وارد {moneyText(preview.inn)} · صادر {moneyText(preview.out)}{" "}
              {currencySymbol(box.cur)}
            </p>
            <p>الحركات دي هتتضاف للحساب ده بس، ومش هتلمس حساب أي عميل.</p>
            <ul className="num text-sm">
              {preview.rows.slice(0, 8).map(({ row, duplicate }, i) => (
                <li key={i}>
                  {row.d} · <span data-nolang="">{row.t}</span> ·{" "}
                  {row.inn ? "+" + moneyText(row.inn) : "-" + moneyText(row.out)}
                  {duplicate && " (مكرر)"}
                </li>
              ))}
            </ul>
            {confirming && <p>{"متأكد؟ هتضيف " + preview.fresh.length + " حركة دلوقتي."}</p>}
            <div className="flex gap-2">
              <Button variant="primary" onClick={add} data-testid="import-add">
                {confirming ? "تأكيد وإضافة" : "إضافة الحركات"}
              </Button>
              <Button variant="ghost" onClick={() => setLoaded(null)}>
                إلغاء
              </Button>
            </div>
          </div>
        </Callout>
      )}
    </div>
  );
}
