// "coll": the customers whose collection date has come, one card each or as a queue, with the
// default payment term, the message templates, the log and the customers left out.
import { useState } from "react";
import { allParties, customersOf } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { defaultTermAgreed } from "../accounts/reliability";
import { useRecordSet } from "../core/records/shared";
import { registerScreen } from "../core/shell/screens";
import { Button, Card, Field, TextArea, TextInput, toast } from "../core/ui";
import { dayText } from "../core/values";
import {
  BUILTIN_TEMPLATES,
  ESTIMATE_MARK,
  type CollTerms,
  PLACEHOLDERS,
  estimated,
  reminderDue,
  reminderQueue,
  withExcluded,
  withTypedDefault,
} from "./collection";
import { TONES, readDues, timeSince, toneLabel } from "./dues";
import { changeTerms, duesSet } from "./duesSet";
import { useMinute } from "./useMinute";
import { ReminderCard, useTerms } from "./ReminderCard";
import { registerScreenPlaces } from "../core/search/screenSearch";

const KIND_LABELS = { wa: "واتساب", call: "اتصال", ok: "تم التحصيل" } as const;

function write(change: (ct: CollTerms) => CollTerms): void {
  toast(changeTerms(change));
}

function DefaultTerm({ ct }: { ct: CollTerms }) {
  const [typed, setTyped] = useState(defaultTermAgreed(ct) ? String(ct.def ?? "") : "");
  return (
    <form
      className="flex items-end gap-2"
      onSubmit={(e) => {
        e.preventDefault();
        const next = withTypedDefault(ct, typed);
        if (next) write(() => next);
      }}
    >
      <Field label="مدة السداد لكل العملاء (أيام)">
        {({ id }) => (
          <TextInput
            id={id}
            inputMode="numeric"
            data-testid="coll-default"
            value={typed}
            onChange={(e) => setTyped(e.target.value)}
          />
        )}
      </Field>
      <Button type="submit">حفظ</Button>
    </form>
  );
}

function Templates({ ct }: { ct: CollTerms }) {
  const [editing, setEditing] = useState(false);
  return (
    <Card title="صيغ الرسائل">
      <div className="flex flex-col gap-3">
        <Button className="self-start" onClick={() => setEditing(!editing)}>
          {editing ? "اقفل التعديل" : "عدّل صيغ الرسائل (ودي / رسمي / حازم)"}
        </Button>
        {editing && (
          <>
            <p className="text-sm text-mute">
              {"الكلمات اللي بين أقواس بتتبدل تلقائي: " +
                PLACEHOLDERS +
                ". الصيغة بتتختار حسب التأخير: ودي لحد الموعد، رسمي لحد 7 أيام، حازم بعد كده، وتقدر تغيّرها لكل عميل."}
            </p>
            {TONES.map((t) => (
              <Field key={t.k} label={t.label}>
                {({ id }) => (
                  <TextArea
                    id={id}
                    value={ct.tpl?.[t.k] ?? BUILTIN_TEMPLATES[t.k]}
                    onChange={(e) =>
                      write((c) => ({ ...c, tpl: { ...(c.tpl ?? {}), [t.k]: e.target.value } }))
                    }
                  />
                )}
              </Field>
            ))}
            <Button
              className="self-start"
              onClick={() =>
                write((c) => {
                  const next = { ...c };
                  delete next.tpl;
                  return next;
                })
              }
            >
              رجّع الصيغ الأصلية
            </Button>
          </>
        )}
      </div>
    </Card>
  );
}

export function CollectionScreen() {
  const now = useMinute();
  const today = new Date(now);
  const parties = customersOf(allParties(useRecordSet(partiesSet)));
  const dues = readDues(useRecordSet(duesSet));
  const { ct } = useTerms();
  const [queue, setQueue] = useState<readonly string[] | null>(null);
  const [at, setAt] = useState(0);
  const due = reminderQueue(parties, ct, dues, today);
  const late = due.filter((q) => q.date.late > 0).length;
  const guesses = estimated(parties, ct, dues, today);
  const excluded = parties.filter((p) => ct.no?.[p.id]);
  const off = ct.on === false;
  const currentId = queue?.[at];
  const current = currentId ? parties.find((p) => p.id === currentId) : undefined;
  const currentDate = current ? reminderDue(current, ct, dues, today) : null;
  const next = () => setAt((i) => i + 1);
  return (
    <div className="flex flex-col gap-4" data-testid="coll">
      <Card title="تنبيهات التحصيل">
        <div className="flex flex-col gap-3">
          <p className="num font-bold" data-testid="coll-count">
            {due.length + " مستحق" + (late ? " · " + late + " متأخر" : "")}
          </p>
          <p className="text-sm text-mute">
            التنبيه بيشتغل بس على موعد سجلته أو مدة سداد حددتها. مفيش حاجة بتتبعت للعميل من غير ما
            تدوس إنت وتأكد.
          </p>
          <div className="flex items-center gap-2">
            <span>التنبيه التلقائي</span>
            <Button
              size="sm"
              variant={off ? "secondary" : "primary"}
              onClick={() => write((c) => ({ ...c, on: off }))}
            >
              {off ? "موقوف" : "شغال"}
            </Button>
          </div>
        </div>
      </Card>
      {guesses.length > 0 && (
        <details open className="rounded-xl border border-line bg-card p-4">
          <summary className="cursor-pointer font-bold">
            {guesses.length + " عميل بموعد تقديري (من غير تنبيه)"}
          </summary>
          <div className="mt-3 flex flex-col gap-3">
            <p className="text-sm text-mute">
              المواعيد دي محسوبة من مدة سداد افتراضية مؤقتة (آخر فاتورة + المدة)، مش من موعد متفق
              عليه، فمفيش عليها تنبيه. اكتب مدة السداد اللي بتديها لعملائك وهتبقى مواعيد حقيقية.
            </p>
            <DefaultTerm ct={ct} />
            <ul className="num text-sm">
              {guesses.slice(0, 15).map((g) => (
                <li key={g.party.id}>
                  {g.party.name + " · " + dayText(g.date.day) + " " + ESTIMATE_MARK}
                </li>
              ))}
            </ul>
          </div>
        </details>
      )}
      {queue ? (
        <Card title="الطابور">
          <div className="flex flex-col gap-3" data-testid="coll-queue">
            {at >= queue.length ? (
              <p>خلصت الطابور.</p>
            ) : (
              <>
                <p className="num">{at + 1 + " من " + queue.length}</p>
                {current && currentDate ? (
                  <ReminderCard
                    key={current.id}
                    party={current}
                    date={currentDate}
                    onMoved={next}
                  />
                ) : (
                  <p>العميل ده اتعمله إجراء.</p>
                )}
              </>
            )}
            <div className="flex flex-wrap gap-2">
              <Button disabled={at === 0} onClick={() => setAt((i) => Math.max(0, i - 1))}>
                السابق
              </Button>
              <Button disabled={at >= queue.length} onClick={next}>
                تخطي
              </Button>
              <Button onClick={() => setQueue(null)}>خروج من الطابور</Button>
            </div>
          </div>
        </Card>
      ) : due.length === 0 ? (
        <p className="text-mute">{off ? "التنبيه موقوف." : "مفيش عميل موعد تحصيله جه دلوقتي."}</p>
      ) : (
        <>
          {due.length > 1 && (
            <Button
              variant="primary"
              className="self-start"
              onClick={() => {
                setQueue(due.map((q) => q.party.id));
                setAt(0);
              }}
            >
              {"ابدأ الطابور (" + due.length + " عميل)"}
            </Button>
          )}
          <div className="flex flex-col gap-3" data-testid="coll-list">
            {due.map((q) => (
              <ReminderCard key={q.party.id} party={q.party} date={q.date} />
            ))}
          </div>
        </>
      )}
      <Templates ct={ct} />
      <Card title="سجل التذكيرات">
        {(ct.lg ?? []).length === 0 ? (
          <p className="text-mute">لسه مفيش تذكيرات.</p>
        ) : (
          <ul className="num flex flex-col gap-1 text-sm" data-testid="coll-log">
            {(ct.lg ?? []).slice(0, 12).map((e, i) => (
              <li key={i}>
                {[e.n, KIND_LABELS[e.k], toneLabel(e.tn), timeSince(now - e.t)]
                  .filter(Boolean)
                  .join(" · ")}
              </li>
            ))}
          </ul>
        )}
      </Card>
      {excluded.length > 0 && (
        <Card title="عملاء من غير تذكير">
          <ul className="flex flex-col gap-2">
            {excluded.map((p) => (
              <li key={p.id} className="flex items-center justify-between gap-2">
                <span data-nolang="">{p.name}</span>
                <Button size="sm" onClick={() => write((c) => withExcluded(c, p.id, false))}>
                  رجّع التذكير
                </Button>
              </li>
            ))}
          </ul>
        </Card>
      )}
      <details className="rounded-xl border border-line bg-card p-4">
        <summary className="cursor-pointer font-bold">
          إرسال واتساب أوتوماتيك بالكامل: الحقيقة
        </summary>
        <p className="mt-2 text-sm text-mute">
          البرنامج مالوش سيرفر، فمش بيقدر يبعت رسايل لوحده. الإرسال الأوتوماتيك بالكامل محتاج واتساب
          بيزنس API، وحساب بيزنس متوافق عليه، وصيغ رسايل متوافق عليها، وتكلفة على كل رسالة، وسيرفر
          صغير. ده قرار لوحده يتاخد بعدين.
        </p>
      </details>
    </div>
  );
}

registerScreen("coll", CollectionScreen);
registerScreenPlaces("coll", { keywords: "تحصيل تذكير واتساب متأخر" });
