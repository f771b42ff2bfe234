// "rep": the party reports. Each is drawn on screen and prints, or leaves as a spreadsheet or
// a PDF, exactly as shown.
import { useMemo, useState } from "react";
import { registerScreen } from "../../core/shell/screens";
import { Button, Card, Field, TextInput } from "../../core/ui";
import { PARTY_REPORTS, partyReport, takesDate, type PartyReportKind } from "../partyReports";
import { ReportCard } from "./ReportView";
import { useReportInputs } from "./useReportInputs";
import { place, registerScreenPlaces } from "../../core/search/screenSearch";
import { Slot } from "../../core/shell/slots";
import { REPORTS_BALANCES } from "../screens/slots";

export function ReportsScreen() {
  const inputs = useReportInputs();
  const [kind, setKind] = useState<PartyReportKind>("bal");
  const [asOf, setAsOf] = useState("");
  const report = useMemo(() => partyReport(kind, inputs, asOf), [kind, inputs, asOf]);
  return (
    <div className="flex flex-col gap-4" data-testid="reports-screen">
      <Card className="print:hidden">
        <div className="flex flex-wrap gap-2">
          {PARTY_REPORTS.map((r) => (
            <Button
              key={r.k}
              variant={r.k === kind ? "primary" : "secondary"}
              onClick={() => setKind(r.k)}
              data-testid={"report-kind-" + r.k}
            >
              {r.label}
            </Button>
          ))}
        </div>
        {takesDate(kind) && (
          <div className="mt-3 max-w-xs">
            <Field label="حتى تاريخ (فاضي = اليوم)">
              {({ id }) => (
                <TextInput
                  id={id}
                  placeholder="مثال 30/6/2026"
                  value={asOf}
                  onChange={(e) => setAsOf(e.target.value)}
                />
              )}
            </Field>
          </div>
        )}
      </Card>
      {kind === "bal" && <Slot name={REPORTS_BALANCES} props={{}} />}
      <ReportCard report={report} />
    </div>
  );
}

registerScreen("rep", ReportsScreen);
registerScreenPlaces("rep", {
  keywords: "تقرير تقارير أرصدة ديون",
  rows: [
    place(
      "أرصدة العملاء والموردين",
      "أرصدة رصيد عملاء موردين",
      "rep",
      "*أرصدة العملاء والموردين",
      "التقارير",
    ),
    place("حسابات مجمعة", "مجمع تجميع حسابات", "rep", "*حسابات مجمعة", "التقارير"),
    place(
      "أعمار الديون",
      "متأخرات ديون متأخرة أعمار عمر الدين",
      "rep",
      "*أعمار الديون",
      "التقارير",
    ),
    place(
      "التزام العملاء بالسداد",
      "التزام سداد انتظام عملاء",
      "rep",
      "*التزام العملاء بالسداد",
      "التقارير",
    ),
  ],
});
