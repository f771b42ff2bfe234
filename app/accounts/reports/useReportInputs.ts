// What every party report reads: the parties, the latest rate, the base currency and the
// collection terms, as the records stand now.
import { useMemo } from "react";
import { useRecordSet } from "../../core/records/shared";
import type { ReportInputs } from "../partyReports";
import { latestRate } from "../rates";
import { ratesSet } from "../ratesSet";
import { readRateRecords } from "../ratesView";
import { readTerms } from "../reliability";
import { effectiveBaseCurrency } from "../settings";
import { useParties } from "../screens/useParties";
import { useSettings } from "../useSettings";
import { usePendingDuesValue } from "./pendingDues";

export function useReportInputs(): ReportInputs {
  const { parties } = useParties();
  const [settings] = useSettings();
  const storedRates = useRecordSet(ratesSet);
  const { value: storedDues, read: readDues } = usePendingDuesValue();
  return useMemo(
    () => ({
      parties,
      rate: latestRate(readRateRecords(storedRates)),
      base: effectiveBaseCurrency(settings),
      terms: readTerms(settings.ct),
      dues: readDues(storedDues),
      now: new Date(),
    }),
    [parties, storedRates, settings, storedDues, readDues],
  );
}
