// "due": the appointments book. Header figures and filters, instalment plans, the list of
// cards, a new due (single or instalments), the opened card with its contacts, postponing
// and closing, and the reminder settings.
import { useState } from "react";
import { balanceOf, balanceText } from "../accounts/balance";
import { currencySymbol } from "../accounts/currency";
import { allParties, customersOf, findParty, suppliersOf } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { isSupplier, type Party } from "../accounts/records";
import { PartyChooser } from "../accounts/screens/PartyChooser";
import { useDeletion } from "../core/activity/DeletionPrompt";
import { useRecordSet } from "../core/records/shared";
import { registerScreen } from "../core/shell/screens";
import {
  Button,
  Card,
  Check,
  Drawer,
  Field,
  NumberInput,
  Select,
  TextArea,
  TextInput,
  cn,
  toast,
} from "../core/ui";
import { moneyText, phoneForLinks } from "../core/values";
import { readBoxes } from "../money/cash";
import { cashSet } from "../money/cashSet";
import {
  ALARM_HOURS,
  CONTACT_LABELS,
  type Due,
  type DueDir,
  type Every,
  type Filter,
  GONE_NAME,
  LEADS,
  NO_PARTY_LINKED,
  REPEAT_CHOICES,
  TONES,
  type Tone,
  amountText,
  bookHeader,
  bookList,
  callLink,
  cardState,
  closingDoneText,
  daysUntilDue,
  defaultDueTone,
  dueMessage,
  hourLabel,
  initials,
  instalmentDues,
  instalmentSchedule,
  lastContactText,
  paymentBehaviour,
  planSummaries,
  readDues,
  relativeLabel,
  schedulePreview,
  singleDue,
  smsLink,
  sumsText,
  timeDisplay,
  timeSince,
  whatsAppLink,
  withContact,
  withLead,
  withPostponed,
  withTime,
} from "./dues";
import {
  addDues,
  alarmHourSet,
  changeDues,
  closeDue,
  dueDeletion,
  duesSet,
  numberSetting,
  repeatSet,
} from "./duesSet";
import { openLink } from "./links";
import { useMinute } from "./useMinute";
import { registerScreenPlaces } from "../core/search/screenSearch";

const STATE_CLASS: Record<string, string> = {
  done: "border-green-300 bg-green-50/40",
  late: "border-red-300 bg-red-50/50",
  today: "border-amber-300 bg-amber-50/50",
  soon: "border-sky-300",
};

function useParties(): readonly Party[] {
  return allParties(useRecordSet(partiesSet));
}

function nameIn(parties: readonly Party[], id: string): string {
  return parties.find((p) => p.id === id)?.name ?? GONE_NAME;
}

function sideText(party: Party): string {
  return balanceText(balanceOf(party), party.cur);
}

// ---- New due ----

function NewDue({ parties, onDone }: { parties: readonly Party[]; onDone: () => void }) {
  const [partyId, setPartyId] = useState("");
  const [kind, setKind] = useState<"one" | "plan">("one");
  const [dir, setDir] = useState<DueDir>("in");
  const [amt, setAmt] = useState("");
  const [date, setDate] = useState("");
  const [tm, setTm] = useState("");
  const [pre, setPre] = useState(0);
  const [note, setNote] = useState("");
  const [phone, setPhone] = useState("");
  const [down, setDown] = useState("");
  const [count, setCount] = useState("6");
  const [every, setEvery] = useState<Every>("m");
  const party = parties.find((p) => p.id === partyId);
  const cur = party?.cur ?? "EGP";
  const offered = [...customersOf(parties), ...suppliersOf(parties)];
  const pick = (id: string) => {
    const p = parties.find((x) => x.id === id);
    setPartyId(id);
    setPhone(p?.ph ?? "");
    if (p) setDir(isSupplier(p) ? "out" : "in");
  };
  const form = { dir, amt, due: date, tm, pre, note };
  const schedule = instalmentSchedule({ total: amt, down, count, first: date, every });
  const plan = kind === "plan";
  const single = singleDue(party, form);
  const instalments = plan && dir === "in" ? instalmentDues(party, schedule, form) : null;
  const save = () => {
    // The party is looked up again now, not taken from what the form drew.
    const current = findParty(partiesSet.get(), partyId);
    if (plan) {
      const made = dir === "in" ? instalmentDues(current, schedule, form) : null;
      if (!made) return;
      const err = addDues(made, partyId, phone);
      if (err) return toast(err);
      toast("اتعمل جدول التقسيط: " + made.length + " قسط.", 3000);
    } else {
      const made = singleDue(current, form);
      if (!made) return;
      const err = addDues([made], partyId, phone);
      if (err) return toast(err);
      toast("تمت إضافة الموعد.", 2500);
    }
    onDone();
  };
  return (
    <Card title="+ موعد جديد">
      <form
        className="grid grid-cols-1 gap-3 sm:grid-cols-2"
        data-testid="due-form"
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <Field label="العميل أو المورد">
          {() => (
            <div data-testid="due-party">
              <PartyChooser parties={offered} value={partyId} onPick={pick} />
              {party && (
                <div className="num text-sm text-mute">{"رصيده دلوقتي: " + sideText(party)}</div>
              )}
            </div>
          )}
        </Field>
        <Field label="رقم تليفون العميل (للاتصال والواتساب)">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              className="text-right"
              data-testid="due-phone"
              value={phone}
              onChange={(e) => setPhone(e.target.value)}
            />
          )}
        </Field>
        <Field label="نوع الموعد">
          {({ id }) => (
            <Select
              id={id}
              data-testid="due-kind"
              value={kind}
              onChange={(e) => {
                const next = e.target.value as "one" | "plan";
                setKind(next);
                if (next === "plan") setDir("in");
              }}
            >
              <option value="one">موعد واحد</option>
              <option value="plan">بيع بالتقسيط</option>
            </Select>
          )}
        </Field>
        {!plan && (
          <Field label="الاتجاه">
            {({ id }) => (
              <Select id={id} value={dir} onChange={(e) => setDir(e.target.value as DueDir)}>
                <option value="in">لينا (هنحصّل)</option>
                <option value="out">علينا (هندفع)</option>
              </Select>
            )}
          </Field>
        )}
        <Field label={(plan ? "إجمالي البيع" : "المبلغ") + " (" + currencySymbol(cur) + ")"}>
          {({ id }) => (
            <NumberInput
              id={id}
              data-testid="due-amount"
              value={amt}
              onChange={(e) => setAmt(e.target.value)}
            />
          )}
        </Field>
        <Field label={plan ? "تاريخ أول قسط" : "تاريخ الموعد"}>
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              className="text-right"
              placeholder="مثال 5/12/2026"
              data-testid="due-date"
              value={date}
              onChange={(e) => setDate(e.target.value)}
            />
          )}
        </Field>
        {plan && (
          <>
            <Field label="المقدم (اختياري)">
              {({ id }) => (
                <NumberInput id={id} value={down} onChange={(e) => setDown(e.target.value)} />
              )}
            </Field>
            <Field label="عدد الأقساط">
              {({ id }) => (
                <NumberInput
                  id={id}
                  data-testid="due-count"
                  value={count}
                  onChange={(e) => setCount(e.target.value)}
                />
              )}
            </Field>
            <Field label="كل كام">
              {({ id }) => (
                <Select id={id} value={every} onChange={(e) => setEvery(e.target.value as Every)}>
                  <option value="m">شهريًا</option>
                  <option value="w">أسبوعيًا</option>
                </Select>
              )}
            </Field>
          </>
        )}
        <Field label="ساعة التنبيه (اختياري، لو فاضية بتاخد الساعة العامة)">
          {({ id }) => (
            <TextInput
              id={id}
              dir="ltr"
              className="text-right"
              placeholder="14:30"
              value={tm}
              onChange={(e) => setTm(e.target.value)}
            />
          )}
        </Field>
        <Field label="تذكير قبل الموعد">
          {({ id }) => (
            <Select id={id} value={String(pre)} onChange={(e) => setPre(Number(e.target.value))}>
              {LEADS.map((l) => (
                <option key={l.v} value={l.v}>
                  {l.label}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <Field label="ملاحظة (اختياري)">
          {({ id }) => <TextInput id={id} value={note} onChange={(e) => setNote(e.target.value)} />}
        </Field>
        {plan && (
          <div className="num text-sm sm:col-span-2" data-testid="due-preview">
            {schedulePreview(schedule, cur).map((line) => (
              <div key={line}>{line}</div>
            ))}
          </div>
        )}
        <div className="sm:col-span-2">
          <Button
            type="submit"
            variant="primary"
            data-testid="due-save"
            disabled={plan ? !instalments : !single}
          >
            {plan ? "إنشاء جدول التقسيط" : "إضافة الموعد"}
          </Button>
        </div>
      </form>
    </Card>
  );
}

// ---- The opened card ----

function ClosePanel({ due, party, onDone }: { due: Due; party?: Party; onDone: () => void }) {
  const inbound = due.dir === "in";
  const word = inbound ? "التحصيل" : "السداد";
  const [asking, setAsking] = useState(false);
  const [posting, setPosting] = useState(true);
  const [boxId, setBoxId] = useState("");
  const boxes = readBoxes(useRecordSet(cashSet)).filter((b) => b.cur === due.cur);
  if (!asking) {
    return (
      <Button variant="primary" data-testid="due-close" onClick={() => setAsking(true)}>
        {inbound ? "تم التحصيل" : "تم السداد"}
      </Button>
    );
  }
  const confirm = () => {
    const err = closeDue(due.id, posting, posting ? boxId : "");
    if (err) return toast(err);
    toast(closingDoneText(posting), 3000);
    onDone();
  };
  return (
    <div className="flex flex-col gap-2 rounded-lg border border-line p-3">
      <Check
        label={
          " سجّل " +
          word +
          " في حساب " +
          (party?.name ?? GONE_NAME) +
          " (" +
          amountText(due.amt, due.cur) +
          ")"
        }
        data-testid="due-close-post"
        checked={posting}
        onChange={(e) => setPosting(e.target.checked)}
      />
      {posting && !party && (
        <p className="text-sm text-red-700">{due.party ? "" : NO_PARTY_LINKED}</p>
      )}
      {posting && boxes.length > 0 && (
        <Field label={inbound ? "استلمتها في حساب (اختياري)" : "دفعتها من حساب (اختياري)"}>
          {({ id }) => (
            <Select
              id={id}
              data-testid="due-close-box"
              value={boxId}
              onChange={(e) => setBoxId(e.target.value)}
            >
              <option value="">بدون تسجيل بالخزينة</option>
              {boxes.map((b) => (
                <option key={b.id} value={b.id} data-nolang="">
                  {b.name}
                </option>
              ))}
            </Select>
          )}
        </Field>
      )}
      <Button variant="primary" data-testid="due-close-confirm" onClick={confirm}>
        {"تأكيد " + word}
      </Button>
    </div>
  );
}

function DueDetail({
  due,
  party,
  onClose,
  onDelete,
}: {
  due: Due;
  party?: Party;
  onClose: () => void;
  onDelete: () => void;
}) {
  const name = party?.name ?? GONE_NAME;
  const [tone, setTone] = useState<Tone>(() => defaultDueTone(due));
  const [message, setMessage] = useState(() => dueMessage(due, name, defaultDueTone(due)));
  const [tm, setTm] = useState(due.tm ?? "");
  const [noteText, setNoteText] = useState("");
  const pending = due.st === "p";
  const digits = phoneForLinks(party?.ph);
  const change = (f: (dues: readonly Due[]) => readonly Due[] | string) => {
    const err = changeDues(f);
    if (err) toast(err);
    return err;
  };
  const contact = (k: "call" | "wa" | "sms", url: string) => {
    change((dues) => withContact(dues, due.id, k));
    openLink(url);
  };
  const postpone = (days: number) => {
    let date = "";
    const err = change((dues) => {
      const next = withPostponed(dues, due.id, days);
      if (typeof next !== "string") date = next.find((d) => d.id === due.id)?.due ?? "";
      return next;
    });
    if (!err) toast("تم تأجيل الموعد إلى " + date, 2500);
  };
  const now = useMinute();
  return (
    <Drawer open onClose={onClose} title={name + " · " + amountText(due.amt, due.cur)}>
      <div className="flex flex-col gap-3" data-testid="due-detail">
        <p className="num">
          {due.due +
            (due.tm ? " · " + timeDisplay(due.tm) : "") +
            " · " +
            (pending ? relativeLabel(daysUntilDue(due)) : "تم") +
            (due.note ? " · " + due.note : "")}
        </p>
        {!pending && <p>{due.posted ? "اتسجل في الحساب" : "ما اتسجلش في الحساب"}</p>}
        {pending && party && (
          <p className="text-sm text-mute" data-testid="due-behaviour">
            {paymentBehaviour(party)}
          </p>
        )}
        {pending && (
          <>
            <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
              <Field label="ساعة تنبيه الموعد ده">
                {({ id }) => (
                  <TextInput
                    id={id}
                    dir="ltr"
                    className="text-right"
                    placeholder="14:30"
                    value={tm}
                    onChange={(e) => setTm(e.target.value)}
                    onBlur={() => change((dues) => withTime(dues, due.id, tm))}
                  />
                )}
              </Field>
              <Field label="تذكير قبل الموعد">
                {({ id }) => (
                  <Select
                    id={id}
                    value={String(due.pre ?? 0)}
                    onChange={(e) =>
                      change((dues) => withLead(dues, due.id, Number(e.target.value)))
                    }
                  >
                    {LEADS.map((l) => (
                      <option key={l.v} value={l.v}>
                        {l.label}
                      </option>
                    ))}
                  </Select>
                )}
              </Field>
            </div>
            {due.dir === "in" && (
              <div className="flex flex-wrap gap-2">
                {TONES.map((t) => (
                  <Button
                    key={t.k}
                    size="sm"
                    variant={t.k === tone ? "primary" : "secondary"}
                    onClick={() => {
                      setTone(t.k);
                      setMessage(dueMessage(due, name, t.k));
                    }}
                  >
                    {t.label}
                  </Button>
                ))}
              </div>
            )}
            <TextArea
              aria-label="الرسالة"
              data-testid="due-message"
              value={message}
              onChange={(e) => setMessage(e.target.value)}
            />
            <div className="flex flex-wrap gap-2">
              <Button disabled={!digits} onClick={() => contact("call", callLink(party?.ph))}>
                اتصال
              </Button>
              <Button
                disabled={!digits}
                onClick={() => contact("wa", whatsAppLink(party?.ph, message))}
              >
                واتساب
              </Button>
              <Button
                disabled={!digits}
                onClick={() => contact("sms", smsLink(party?.ph, message))}
              >
                SMS
              </Button>
            </div>
            <div className="flex flex-wrap items-center gap-2">
              <span>تأجيل الموعد:</span>
              {[
                [1, "يوم"],
                [3, "3 أيام"],
                [7, "7 أيام"],
              ].map(([days, label]) => (
                <Button key={days} size="sm" onClick={() => postpone(Number(days))}>
                  {label}
                </Button>
              ))}
            </div>
            <form
              className="flex gap-2"
              onSubmit={(e) => {
                e.preventDefault();
                if (!noteText.trim()) return;
                if (!change((dues) => withContact(dues, due.id, "note", noteText.trim())))
                  setNoteText("");
              }}
            >
              <TextInput
                aria-label="سجّل نتيجة المكالمة"
                placeholder="سجّل نتيجة المكالمة (مثلاً: وعد بالسداد الخميس)"
                value={noteText}
                onChange={(e) => setNoteText(e.target.value)}
              />
              <Button type="submit">حفظ</Button>
            </form>
          </>
        )}
        {(due.log ?? []).length > 0 && (
          <ul className="num text-sm text-mute">
            {[...(due.log ?? [])]
              .reverse()
              .slice(0, 6)
              .map((e, i) => (
                <li key={i}>
                  {CONTACT_LABELS[e.k] + " · " + timeSince(now - e.t) + (e.x ? " · " + e.x : "")}
                </li>
              ))}
          </ul>
        )}
        {pending && <ClosePanel due={due} party={party} onDone={onClose} />}
        <Button variant="danger" onClick={onDelete}>
          حذف الموعد
        </Button>
        <Button onClick={onClose}>إغلاق</Button>
      </div>
    </Drawer>
  );
}

// ---- Cards and the screen ----

function DueCard({ due, party, onOpen }: { due: Due; party?: Party; onOpen: () => void }) {
  const name = party?.name ?? GONE_NAME;
  const state = cardState(due);
  const pending = due.st === "p";
  const digits = phoneForLinks(party?.ph);
  const contact = lastContactText(due);
  return (
    <li
      className={cn("rounded-xl border border-line p-3", STATE_CLASS[state])}
      data-testid="due-card"
      data-state={state}
    >
      <button type="button" className="flex w-full gap-3 text-right" onClick={onOpen}>
        <span className="grid size-10 shrink-0 place-items-center rounded-full bg-kv/10 font-bold">
          {initials(name)}
        </span>
        <span className="flex flex-1 flex-col gap-0.5">
          <span className="font-bold" data-nolang="">
            {name}
          </span>
          <span className="num text-sm text-mute">
            {due.due +
              (due.tm ? " · " + timeDisplay(due.tm) : "") +
              " · " +
              (pending ? relativeLabel(daysUntilDue(due)) : "تم") +
              (due.note ? " · " + due.note : "")}
          </span>
          {party && <span className="num text-sm">{"رصيد الحساب دلوقتي: " + sideText(party)}</span>}
          {contact && <span className="text-sm text-mute">{contact}</span>}
        </span>
        <span className="num font-bold">
          {amountText(due.amt, due.cur)}
          <span className="block text-sm font-normal">{due.dir === "in" ? "لينا" : "علينا"}</span>
        </span>
      </button>
      <div className="mt-2 text-sm">
        {digits ? (
          <a
            className="num text-kv underline"
            href={callLink(party?.ph)}
            onClick={() => {
              if (pending) changeDues((dues) => withContact(dues, due.id, "call"));
            }}
          >
            {party?.ph + " · اضغط للاتصال"}
          </a>
        ) : (
          <span className="text-mute">
            {due.party
              ? "مفيش رقم موبايل للعميل ده. ضيفه من صفحة العميل (تعديل بيانات العميل) علشان تتصل بضغطة."
              : NO_PARTY_LINKED}
          </span>
        )}
      </div>
    </li>
  );
}

function Settings() {
  const repeat = numberSetting(useRecordSet(repeatSet), 6);
  const hour = numberSetting(useRecordSet(alarmHourSet), 9);
  return (
    <Card title="إعدادات التذكير">
      <div className="flex flex-col gap-3">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          <Field label="تنبيه تذكير واتساب كل">
            {({ id }) => (
              <Select
                id={id}
                value={String(repeat)}
                onChange={(e) => toast(repeatSet.apply(() => Number(e.target.value)))}
              >
                {REPEAT_CHOICES.map((c) => (
                  <option key={c.v} value={c.v}>
                    {c.label}
                  </option>
                ))}
              </Select>
            )}
          </Field>
          <Field label="ساعة منبه الموعد على التليفون">
            {({ id }) => (
              <Select
                id={id}
                value={String(hour)}
                onChange={(e) => toast(alarmHourSet.apply(() => Number(e.target.value)))}
              >
                {ALARM_HOURS.map((h) => (
                  <option key={h} value={h}>
                    {hourLabel(h)}
                  </option>
                ))}
              </Select>
            )}
          </Field>
        </div>
        <p className="text-sm text-mute">منبه التليفون متاح في تطبيق الأندرويد فقط.</p>
        <p className="text-sm text-mute">
          التطبيق بينبهك لما يعدي الوقت ده من آخر تذكير، والإرسال بيتم بضغطة منك في واتساب.
        </p>
        <h3 className="font-bold">حالة التنبيهات وسجلها</h3>
        <p className="text-sm text-mute">
          منبهات التليفون شغالة في تطبيق الأندرويد بس. على الكمبيوتر والمتصفح التنبيه بيظهر جوه
          البرنامج لما تفتحه (الجرس فوق).
        </p>
      </div>
    </Card>
  );
}

export function DuesScreen() {
  const dues = readDues(useRecordSet(duesSet));
  const parties = useParties();
  const [view, setView] = useState<"p" | "d">("p");
  const [filter, setFilter] = useState<Filter>("all");
  const [search, setSearch] = useState("");
  const [planParty, setPlanParty] = useState("");
  const [adding, setAdding] = useState(false);
  const [openId, setOpenId] = useState("");
  useMinute();
  const { ask, prompt } = useDeletion();
  const partyOf = (id: string) => parties.find((p) => p.id === id);
  const header = bookHeader(dues);
  const plans = planSummaries(dues);
  const list = bookList(dues, { view, filter, search, party: planParty }, (id) =>
    nameIn(parties, id),
  );
  const open = dues.find((d) => d.id === openId);
  const toggle = (f: Filter) => {
    setView("p");
    setFilter(filter === f ? "all" : f);
  };
  const remove = async (due: Due) => {
    const result = await ask(dueDeletion(due, nameIn(parties, due.party)));
    if (result.done) setOpenId("");
  };
  return (
    <div className="flex flex-col gap-4" data-testid="dues">
      {prompt}
      <Card title="دفتر المواعيد">
        <div className="num flex flex-col gap-2" data-testid="due-header">
          <div>{header.doneShare + "% اتنفذ"}</div>
          <div className="h-2 overflow-hidden rounded bg-line">
            <div className="h-full bg-kv" style={{ width: header.doneShare + "%" }} />
          </div>
          <div>{"لينا (متوقع تحصيله): " + sumsText(header.inn)}</div>
          <div>{"علينا (مطلوب سداده): " + sumsText(header.out)}</div>
          <div className="flex flex-wrap gap-2">
            {(
              [
                ["late", header.overdue + " متأخر"],
                ["today", header.today + " النهاردة"],
                ["week", header.week + " الأسبوع ده"],
              ] as const
            ).map(([f, label]) => (
              <Button
                key={f}
                size="sm"
                variant={filter === f ? "primary" : "secondary"}
                onClick={() => toggle(f)}
              >
                {label}
              </Button>
            ))}
          </div>
        </div>
      </Card>
      {plans.length > 0 && (
        <Card title={"خطط التقسيط (" + plans.length + ")"}>
          <ul className="num flex flex-col gap-2" data-testid="due-plans">
            {plans.map((p) => (
              <li key={p.plan}>
                <button
                  type="button"
                  className="w-full rounded-lg p-2 text-right hover:bg-black/5"
                  onClick={() => setPlanParty(planParty === p.party ? "" : p.party)}
                >
                  <div className="font-bold" data-nolang="">
                    {nameIn(parties, p.party)}
                  </div>
                  <div className="text-sm">
                    {p.done +
                      " من " +
                      p.total +
                      " اتسددت · اتسدد " +
                      moneyText(p.paid) +
                      " · متبقي " +
                      moneyText(p.left)}
                  </div>
                  <div className="h-1.5 overflow-hidden rounded bg-line">
                    <div
                      className="h-full bg-kv"
                      style={{ width: Math.round((p.done * 100) / p.total) + "%" }}
                    />
                  </div>
                  <div className="text-sm text-mute">
                    {(p.late ? p.late + " قسط متأخر · " : "") +
                      (p.next
                        ? "القسط الجاي " + p.next.due + " · " + amountText(p.next.amt, p.cur)
                        : "")}
                  </div>
                </button>
              </li>
            ))}
          </ul>
        </Card>
      )}
      <Card>
        <div className="flex flex-wrap items-end gap-3">
          <Field label="بحث بالاسم أو الملاحظة" className="min-w-56 flex-1">
            {({ id }) => (
              <TextInput id={id} value={search} onChange={(e) => setSearch(e.target.value)} />
            )}
          </Field>
          <Select
            aria-label="عرض"
            className="max-w-40"
            value={view}
            onChange={(e) => setView(e.target.value as "p" | "d")}
          >
            <option value="p">القادمة</option>
            <option value="d">اللي تمت</option>
          </Select>
          {view === "p" && (
            <Select
              aria-label="الاتجاه"
              className="max-w-32"
              value={["all", "in", "out"].includes(filter) ? filter : "all"}
              onChange={(e) => setFilter(e.target.value as Filter)}
            >
              <option value="all">الكل</option>
              <option value="in">لينا</option>
              <option value="out">علينا</option>
            </Select>
          )}
          <Button variant="primary" data-testid="due-new" onClick={() => setAdding(!adding)}>
            + موعد جديد
          </Button>
        </div>
      </Card>
      {adding && <NewDue parties={parties} onDone={() => setAdding(false)} />}
      {list.length === 0 ? (
        <p className="text-mute">مفيش مواعيد هنا.</p>
      ) : (
        <ul className="flex flex-col gap-2" data-testid="due-list">
          {list.map((d) => (
            <DueCard key={d.id} due={d} party={partyOf(d.party)} onOpen={() => setOpenId(d.id)} />
          ))}
        </ul>
      )}
      <Settings />
      {open && (
        <DueDetail
          key={open.id}
          due={open}
          party={partyOf(open.party)}
          onClose={() => setOpenId("")}
          onDelete={() => void remove(open)}
        />
      )}
    </div>
  );
}

registerScreen("due", DuesScreen);
registerScreenPlaces("due", { keywords: "موعد مواعيد تحصيل سداد قسط أقساط منبه" });
