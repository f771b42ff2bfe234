// One customer's collection reminder: the date and why, the message in a tone, WhatsApp after
// a last check, a call, snoozing, marking the balance collected and switching reminders off.
// Shown on "coll" and on the customer's ledger page.
import { useState } from "react";
import { currencySymbol } from "../accounts/currency";
import { normaliseSettings } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import type { Party } from "../accounts/records";
import { useRecordSet } from "../core/records/shared";
import { Button, TextArea, toast } from "../core/ui";
import { dayText, moneyText, phoneForLinks } from "../core/values";
import {
  type CollDate,
  type CollTerms,
  readCollTerms,
  reminderText,
  reminderTone,
  sentToday,
  sourceLabel,
  statusText,
  withExcluded,
  withLogEvent,
  withOkMark,
  withSnooze,
} from "./collection";
import { TONES, type Tone, callLink, initials, whatsAppLink } from "./dues";
import { changeTerms } from "./duesSet";
import { openLink } from "./links";

export function useTerms(): { ct: CollTerms; company: string } {
  const settings = normaliseSettings(useRecordSet(settingsSet));
  return { ct: readCollTerms(settings.ct), company: String(settings.co.name ?? "") };
}

function write(change: (ct: CollTerms) => CollTerms): boolean {
  const err = changeTerms(change);
  if (err) toast(err);
  return !err;
}

export function ReminderCard({
  party,
  date,
  onMoved,
}: {
  party: Party;
  date: CollDate;
  /** Called once an action took the customer out of today's reminders. */
  onMoved?: () => void;
}) {
  const { ct, company } = useTerms();
  const [tone, setTone] = useState<Tone>(() => reminderTone(date.late));
  const [edited, setEdited] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  const text = edited ?? reminderText(tone, party, date, ct, company);
  const digits = phoneForLinks(party.ph);
  const symbol = currencySymbol(party.cur) || party.cur;
  const balance = moneyText(date.balance) + " " + symbol;
  const event = (k: "wa" | "call") => ({ c: party.id, n: party.name, t: Date.now(), k, tn: tone });
  const moved = (change: (ct: CollTerms) => CollTerms) => {
    if (write(change)) onMoved?.();
  };
  return (
    <div
      className="flex flex-col gap-3 rounded-xl border border-line p-3"
      data-testid="reminder-card"
    >
      <div className="flex items-start gap-3">
        <span className="grid size-10 shrink-0 place-items-center rounded-full bg-kv/10 font-bold">
          {initials(party.name)}
        </span>
        <div className="flex flex-1 flex-col gap-0.5">
          <strong data-nolang="">{party.name}</strong>
          <span className="num text-sm">
            {dayText(date.day) + " · " + statusText(date.late) + " · " + sourceLabel(date.src)}
          </span>
          {sentToday(ct, party.id) && (
            <span className="text-sm text-green-700">اتبعتله تذكير النهاردة ✓</span>
          )}
        </div>
        <span className="num font-bold">
          {balance}
          <span className="block text-sm font-normal">لينا</span>
        </span>
      </div>
      <div className="flex flex-wrap gap-2">
        {TONES.map((t) => (
          <Button
            key={t.k}
            size="sm"
            variant={t.k === tone ? "primary" : "secondary"}
            onClick={() => {
              setTone(t.k);
              setEdited(null);
            }}
          >
            {t.label}
          </Button>
        ))}
      </div>
      <TextArea
        aria-label="نص التذكير"
        data-testid="reminder-text"
        value={text}
        onChange={(e) => setEdited(e.target.value)}
      />
      {checking ? (
        <div className="flex flex-col gap-1 rounded-lg bg-page p-3" data-testid="reminder-check">
          <strong>راجع قبل ما واتساب يفتح</strong>
          <span className="num">{"إلى: " + party.name + " · " + "+" + digits}</span>
          <span className="num">{"المبلغ: " + balance}</span>
          <span className="num">
            {"موعد التحصيل: " + dayText(date.day) + " (" + sourceLabel(date.src) + ")"}
          </span>
          <span className="text-sm text-mute">
            واتساب هيفتح والرسالة جاهزة، وإنت اللي بتدوس إرسال. مفيش حاجة بتتبعت من غير كده.
          </span>
          <div className="flex flex-wrap gap-2">
            <a
              className="inline-flex h-9 items-center rounded-lg bg-kv px-3 font-semibold text-white"
              data-testid="reminder-wa-link"
              href={whatsAppLink(party.ph, text)}
              target="_blank"
              rel="noreferrer"
              onClick={() => {
                setChecking(false);
                moved((ct) => withLogEvent(ct, event("wa")));
              }}
            >
              تأكيد وافتح واتساب
            </a>
            <Button onClick={() => setChecking(false)}>رجوع</Button>
          </div>
        </div>
      ) : (
        <div className="flex flex-wrap gap-2">
          <Button
            variant="primary"
            disabled={!digits}
            data-testid="reminder-wa"
            onClick={() => setChecking(true)}
          >
            {digits ? "ابعت على واتساب" : "مفيش رقم"}
          </Button>
          <Button
            disabled={!digits}
            onClick={() => {
              write((ct) => withLogEvent(ct, event("call")));
              openLink(callLink(party.ph));
            }}
          >
            اتصال
          </Button>
        </div>
      )}
      <div className="flex flex-wrap items-center gap-2">
        <span>فكّرني بعد:</span>
        {(
          [
            [1, "يوم"],
            [3, "3 أيام"],
            [7, "7 أيام"],
          ] as const
        ).map(([days, label]) => (
          <Button
            key={days}
            size="sm"
            onClick={() => moved((ct) => withSnooze(ct, party.id, days))}
          >
            {label}
          </Button>
        ))}
      </div>
      <div className="flex flex-wrap gap-2">
        <Button data-testid="reminder-ok" onClick={() => moved((ct) => withOkMark(ct, party))}>
          تم التحصيل (اخفي التنبيه)
        </Button>
        <Button variant="ghost" onClick={() => moved((ct) => withExcluded(ct, party.id, true))}>
          بلاش تذكير للعميل ده
        </Button>
      </div>
    </div>
  );
}
