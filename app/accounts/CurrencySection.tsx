// Settings section "إدارة العملات": the currency list, adding a currency, renaming any
// currency and choosing the base currency for totals.
import { useMemo, useState } from "react";
import { useRecordSet } from "../core/records/shared";
import { useCurrencyCarriers } from "./currencyCarriers";
import { partiesSet } from "./partiesSet";
import { useDeletion } from "../core/activity/DeletionPrompt";
import { Button } from "../core/ui/Button";
import { Card } from "../core/ui/Card";
import { Field, Select, TextInput } from "../core/ui/Field";
import {
  BUILTIN_CURRENCIES,
  CURRENCY_ADDED_TEXT,
  addCurrency,
  baseCurrencyNotice,
  currencyName,
  currencySymbol,
  currencyTables,
  isBuiltinCurrency,
  managedCurrencyCodes,
  removeUserCurrency,
  renameCurrency,
  usedCurrencies,
  type CurrencyOverrides,
} from "./currency";
import { FlashLine } from "./FlashLine";
import { effectiveBaseCurrency } from "./settings";
import { useFlash } from "./useFlash";
import { useSettings } from "./useSettings";

export const CURRENCY_SECTION_TITLE = "إدارة العملات";
export const CURRENCY_INTRO =
  "الدولار والجنيه والدينار موجودين دايما. تقدر تغيّر اسم أو رمز أي عملة، وتضيف عملات جديدة. البرنامج مش بيخمّن أسعار الصرف: سجّل سعر كل عملة جديدة بنفسك من صفحة أسعار الصرف.";
export const BASE_CURRENCY_LABEL = "العملة الأساسية (إجماليات لوحة المتابعة والتقارير)";

type WithCurrency = { readonly cur?: unknown };

function records(value: unknown): WithCurrency[] {
  return Array.isArray(value)
    ? value.filter((r): r is WithCurrency => typeof r === "object" && r !== null)
    : [];
}

/** Currencies used by parties and the registered carriers (cash boxes, deals); these cannot be deleted. */
function useUsedCurrencies(): string[] {
  const slots = useRecordSet(partiesSet);
  const carried = useCurrencyCarriers();
  return useMemo(
    () => usedCurrencies([...slots[0], ...slots[1], ...slots[2]], ...carried.map(records)),
    [slots, carried],
  );
}

/** What the rename fields show: the stored text as typed, else the built-in's own. */
function typedOverride(cur: CurrencyOverrides, code: string): { n: string; s: string } {
  const own = cur[code];
  const builtin = BUILTIN_CURRENCIES.find((c) => c.code === code);
  return {
    n: typeof own?.n === "string" ? own.n : (builtin?.name ?? code),
    s: typeof own?.s === "string" ? own.s : (builtin?.symbol ?? code),
  };
}

function CurrencyList({
  codes,
  used,
  onRemove,
}: {
  codes: readonly string[];
  used: readonly string[];
  onRemove: (code: string) => void;
}) {
  return (
    <ul className="divide-y divide-line rounded-xl border border-line" data-testid="currency-list">
      {codes.map((code) => {
        const inUse = used.includes(code);
        return (
          <li
            key={code}
            className="flex min-h-12 items-center gap-3 px-4 py-2"
            data-currency={code}
          >
            <span
              dir="ltr"
              className="num w-16 shrink-0 rounded-md bg-kv-l px-2 py-0.5 text-center text-sm font-bold text-kv-d"
            >
              {code}
            </span>
            <span className="min-w-0 flex-1 text-ink">
              {currencyName(code)} — {currencySymbol(code)}
              {inUse && <span className="text-mute"> — مستخدمة</span>}
            </span>
            {!isBuiltinCurrency(code) &&
              (inUse ? (
                <span className="text-sm text-mute">مستخدمة في حسابات</span>
              ) : (
                <Button size="sm" variant="ghost" onClick={() => onRemove(code)}>
                  حذف
                </Button>
              ))}
          </li>
        );
      })}
    </ul>
  );
}

function AddCurrency({
  onAdd,
}: {
  onAdd: (code: string, name: string, symbol: string) => boolean;
}) {
  const [code, setCode] = useState("");
  const [name, setName] = useState("");
  const [symbol, setSymbol] = useState("");
  const submit = () => {
    if (!onAdd(code, name, symbol)) return;
    setCode("");
    setName("");
    setSymbol("");
  };
  return (
    <form
      className="grid gap-3 sm:grid-cols-[11rem_minmax(0,1fr)_9rem_auto] sm:items-end"
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <Field label="كود العملة (مثال SAR)">
        {({ id }) => (
          <TextInput
            id={id}
            dir="ltr"
            autoComplete="off"
            maxLength={8}
            value={code}
            onChange={(e) => setCode(e.target.value)}
          />
        )}
      </Field>
      <Field label="الاسم (مثال ريال سعودي)">
        {({ id }) => <TextInput id={id} value={name} onChange={(e) => setName(e.target.value)} />}
      </Field>
      <Field label="الرمز (مثال ر.س)">
        {({ id }) => (
          <TextInput id={id} value={symbol} onChange={(e) => setSymbol(e.target.value)} />
        )}
      </Field>
      <Button type="submit" variant="primary">
        إضافة عملة
      </Button>
    </form>
  );
}

function RenameCurrencies({
  codes,
  cur,
  onRename,
}: {
  codes: readonly string[];
  cur: CurrencyOverrides;
  onRename: (code: string, name: string, symbol: string) => void;
}) {
  return (
    <div>
      <h3 className="mb-2 font-semibold text-ink">تعديل اسم أو رمز عملة:</h3>
      <div className="grid gap-x-4 gap-y-2 md:grid-cols-2">
        {codes.map((code) => {
          const shown = typedOverride(cur, code);
          return (
            <div key={code} className="flex items-center gap-2" data-rename={code}>
              <span dir="ltr" className="num w-12 shrink-0 text-sm font-bold text-kv-d">
                {code}
              </span>
              <TextInput
                aria-label={`اسم ${code}`}
                placeholder={`اسم ${code}`}
                value={shown.n}
                onChange={(e) => onRename(code, e.target.value, shown.s)}
              />
              <TextInput
                aria-label={`رمز ${code}`}
                placeholder={`رمز ${code}`}
                className="w-24 shrink-0"
                value={shown.s}
                onChange={(e) => onRename(code, shown.n, e.target.value)}
              />
            </div>
          );
        })}
      </div>
    </div>
  );
}

export function CurrencySection() {
  const [settings, update] = useSettings();
  const used = useUsedCurrencies();
  const [listFlash, showList] = useFlash();
  const [baseFlash, showBase] = useFlash();
  const codes = managedCurrencyCodes(settings.cur);
  const options = currencyTables().options;
  const base = effectiveBaseCurrency(settings);
  const { ask, prompt } = useDeletion();

  const add = (code: string, name: string, symbol: string): boolean => {
    const change = addCurrency(settings.cur, code, name, symbol);
    if (change.err) {
      showList(change.err, "error");
      return false;
    }
    update((current) => ({ ...current, cur: change.cur }));
    showList(CURRENCY_ADDED_TEXT);
    return true;
  };

  return (
    <Card title={CURRENCY_SECTION_TITLE} hint={CURRENCY_INTRO}>
      {prompt}
      <div className="flex flex-col gap-5">
        <CurrencyList
          codes={codes}
          used={used}
          onRemove={(code) =>
            void ask({
              kind: "currency",
              what: `عملة ${code} (${currencyName(code)})`,
              sentence: `حذف عملة: ${code}`,
              remove: () =>
                update((current) => ({
                  ...current,
                  cur: removeUserCurrency(current.cur, code, used),
                })),
            })
          }
        />
        <div className="flex flex-col gap-3 rounded-xl bg-page/70 p-4">
          <AddCurrency onAdd={add} />
          <FlashLine flash={listFlash} />
        </div>
        <RenameCurrencies
          codes={codes}
          cur={settings.cur}
          onRename={(code, name, symbol) =>
            update((current) => ({
              ...current,
              cur: renameCurrency(current.cur, code, name, symbol),
            }))
          }
        />
        <div className="flex flex-col gap-2 border-t border-line pt-4">
          <Field label={BASE_CURRENCY_LABEL} className="max-w-sm">
            {({ id }) => (
              <Select
                id={id}
                value={base}
                onChange={(e) => {
                  const code = e.target.value;
                  update((current) => ({ ...current, bc: code }));
                  showBase(baseCurrencyNotice(code), code === "USD" ? "ok" : "info");
                }}
              >
                {options.map((option) => (
                  <option key={option.code} value={option.code}>
                    {option.label}
                  </option>
                ))}
              </Select>
            )}
          </Field>
          <FlashLine flash={baseFlash} className="max-w-xl" />
        </div>
      </div>
    </Card>
  );
}
