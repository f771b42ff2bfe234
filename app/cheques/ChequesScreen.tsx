// "الشيكات": the register of post-dated cheques, its totals and portfolio, the new-cheque form
// and the detail panel that clears, returns or deletes one cheque.
import { useState } from "react";
import { currencyName, currencySymbol } from "../accounts/currency";
import { allParties, customersOf, findParty, suppliersOf } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import type { Party } from "../accounts/records";
import { PartyChooser } from "../accounts/screens/PartyChooser";
import { useDeletion } from "../core/activity/DeletionPrompt";
import { PREFS_KEY, readPrefs } from "../core/appearance/theme";
import { useCurrentUser } from "../core/permissions";
import { useRecordSet } from "../core/records/shared";
import { registerScreen } from "../core/shell/screens";
import { rawGet } from "../core/store/engine";
import { Button, Card, Drawer, Field, NumberInput, Select, TextInput, cn, toast } from "../core/ui";
import { moneyText } from "../core/values";
import {
  type Cheque,
  type ChequeDir,
  type ChequeGroup,
  CLEARED_NOT_DELETED,
  CLEARED_TEXT,
  NO_BANK,
  STATUS_LABELS,
  bankGroups,
  clearingBoxes,
  detailLine,
  dueGroups,
  isOverdue,
  listOrder,
  newCheque,
  pendingTotals,
  readCheques,
  sumsText,
} from "./cheques";
import { addCheque, chequeDeletion, chequesSet, clearCheque, returnCheque } from "./chequesSet";
import { useBoxes } from "../money/useBoxes";
import { registerScreenPlaces } from "../core/search/screenSearch";

const GONE_NAME = "محذوف";
const symbol = (cur: string) => currencySymbol(cur);

function nameOf(parties: readonly Party[], id: string): string {
  return parties.find((p) => p.id === id)?.name ?? GONE_NAME;
}

const EMPTY_FORM = { no: "", bank: "", amt: "", due: "", note: "" };

function NewCheque({ parties }: { parties: readonly Party[] }) {
  const [dir, setDir] = useState<ChequeDir>("in");
  const [partyId, setPartyId] = useState("");
  const [form, setForm] = useState(EMPTY_FORM);
  const offered = [...customersOf(parties), ...suppliersOf(parties)];
  const party = parties.find((p) => p.id === partyId);
  const field = (name: keyof typeof EMPTY_FORM) => ({
    value: form[name],
    onChange: (e: { target: { value: string } }) => setForm({ ...form, [name]: e.target.value }),
  });
  const save = () => {
    // The party is looked up again at the moment of saving, not from what the form showed.
    const made = newCheque({ dir, party: partyId, ...form }, findParty(partiesSet.get(), partyId));
    if (typeof made === "string") return toast(made);
    const err = addCheque(made);
    if (err) return toast(err);
    setForm(EMPTY_FORM);
  };
  return (
    <Card title="شيك جديد">
      <form
        className="grid grid-cols-1 gap-3 sm:grid-cols-3"
        data-testid="cheque-form"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <Field label="النوع">
          {({ id }) => (
            <Select id={id} value={dir} onChange={(e) => setDir(e.target.value as ChequeDir)}>
              <option value="in">وارد (استلمته)</option>
              <option value="out">صادر (أعطيته)</option>
            </Select>
          )}
        </Field>
        <Field label={dir === "in" ? "من" : "إلى"}>
          {() => (
            <div data-testid="cheque-party">
              <PartyChooser parties={offered} value={partyId} onPick={setPartyId} />
              {party && (
                <div className="text-sm text-mute" data-nolang="">
                  {party.name}
                </div>
              )}
            </div>
          )}
        </Field>
        <Field label="رقم الشيك">
          {({ id }) => <TextInput id={id} data-testid="cheque-no" {...field("no")} />}
        </Field>
        <Field label="البنك">
          {({ id }) => <TextInput id={id} data-testid="cheque-bank" {...field("bank")} />}
        </Field>
        <Field label={"المبلغ" + (party ? " (" + currencyName(party.cur) + ")" : "")}>
          {({ id }) => <NumberInput id={id} data-testid="cheque-amount" {...field("amt")} />}
        </Field>
        <Field label="تاريخ الاستحقاق">
          {({ id }) => (
            <TextInput
              id={id}
              data-testid="cheque-due"
              placeholder="مثال 25/12/2026"
              {...field("due")}
            />
          )}
        </Field>
        <Field label="ملاحظة (اختياري)">
          {({ id }) => <TextInput id={id} {...field("note")} />}
        </Field>
        <div>
          <Button type="submit" variant="primary" data-testid="cheque-save">
            تسجيل الشيك
          </Button>
        </div>
      </form>
    </Card>
  );
}

/** Bank groups are named by what the user typed; due groups by the app's own periods. */
function Groups({ groups, banks }: { groups: readonly ChequeGroup[]; banks?: boolean }) {
  if (!groups.length) return <p className="text-mute">مفيش شيكات معلّقة.</p>;
  return (
    <ul className="flex flex-col gap-2" data-testid="cheque-groups">
      {groups.map((g) => (
        <li key={g.name} className={cn("num", g.overdue && "font-bold text-red-700")}>
          {banks && g.name !== NO_BANK ? <span data-nolang="">{g.name}</span> : g.name} ·{" "}
          {g.cheques.length + " شيك"}
          {g.inn.size > 0 && " · واردة (لنا) " + sumsText(g.inn, symbol)}
          {g.out.size > 0 && " · صادرة (علينا) " + sumsText(g.out, symbol)}
        </li>
      ))}
    </ul>
  );
}

function Detail({
  cheque,
  parties,
  onClose,
  onDelete,
}: {
  cheque: Cheque;
  parties: readonly Party[];
  onClose: () => void;
  onDelete: () => void;
}) {
  const boxes = clearingBoxes(useBoxes(), cheque);
  const [boxId, setBoxId] = useState("");
  const name = nameOf(parties, cheque.party);
  const inbound = cheque.dir === "in";
  const clear = () => {
    const err = clearCheque(cheque.id, boxId);
    if (err) return toast(err);
    toast(CLEARED_TEXT, 3000);
    onClose();
  };
  const markReturned = () => {
    const err = returnCheque(cheque.id);
    if (err) return toast(err);
    onClose();
  };
  return (
    <Drawer open onClose={onClose} title={"شيك " + cheque.no + " - " + name}>
      <div className="flex flex-col gap-3" data-testid="cheque-detail">
        <p className="num">
          {(inbound ? "وارد" : "صادر") +
            " · " +
            moneyText(cheque.amt) +
            " " +
            symbol(cheque.cur) +
            " · " +
            STATUS_LABELS[cheque.st]}
          {cheque.note && (
            <>
              {" - "}
              <span data-nolang="">{cheque.note}</span>
            </>
          )}
        </p>
        {cheque.st === "p" && (
          <>
            <Field label={inbound ? "تم تحصيله في حساب (اختياري)" : "تم صرفه من حساب (اختياري)"}>
              {({ id }) => (
                <Select
                  id={id}
                  data-testid="cheque-box"
                  value={boxId}
                  onChange={(e) => setBoxId(e.target.value)}
                >
                  <option value="">بدون خزينة</option>
                  {boxes.map((b) => (
                    <option key={b.id} value={b.id} data-nolang="">
                      {b.name}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
            <Button variant="primary" data-testid="cheque-clear" onClick={clear}>
              {inbound ? "تم التحصيل (يُسجَّل في حساب العميل)" : "تم الصرف (يُسجَّل في الحساب)"}
            </Button>
            <Button onClick={markReturned}>شيك مرتجع</Button>
          </>
        )}
        <Button variant="danger" onClick={onDelete}>
          حذف الشيك
        </Button>
        <Button onClick={onClose}>إغلاق</Button>
      </div>
    </Drawer>
  );
}

type Portfolio = "list" | "due" | "bank";

export function ChequesScreen() {
  useCurrentUser();
  const cheques = readCheques(useRecordSet(chequesSet));
  const parties = allParties(useRecordSet(partiesSet));
  const [portfolio, setPortfolio] = useState<Portfolio>("list");
  const [showAll, setShowAll] = useState(false);
  const [openId, setOpenId] = useState("");
  const { ask, prompt } = useDeletion();
  const portfolioOn = !readPrefs(rawGet(PREFS_KEY)).off.chqp;
  const totals = pendingTotals(cheques);
  const shown = listOrder(showAll ? cheques : cheques.filter((c) => c.st === "p"));
  const open = cheques.find((c) => c.id === openId);
  const remove = async (cheque: Cheque) => {
    // A cleared cheque is refused before the prompt asks for a reason it would never use.
    if (cheque.st === "c") return toast(CLEARED_NOT_DELETED);
    const result = await ask(chequeDeletion(cheque, nameOf(parties, cheque.party)));
    if (result.done) setOpenId("");
  };
  return (
    <div className="flex flex-col gap-4" data-testid="cheques">
      {prompt}
      <Card title="الشيكات">
        <div className="num flex flex-col gap-1" data-testid="cheque-totals">
          <div>شيكات واردة معلّقة (لنا): {sumsText(totals.inn, symbol)}</div>
          <div>شيكات صادرة معلّقة (علينا): {sumsText(totals.out, symbol)}</div>
        </div>
      </Card>
      {portfolioOn && (
        <Card title="محفظة الشيكات">
          <div className="flex flex-col gap-3">
            <Select
              aria-label="محفظة الشيكات"
              className="max-w-xs"
              value={portfolio}
              onChange={(e) => setPortfolio(e.target.value as Portfolio)}
            >
              <option value="list">قائمة</option>
              <option value="due">حسب الاستحقاق</option>
              <option value="bank">حسب البنك</option>
            </Select>
            {portfolio === "due" && <Groups groups={dueGroups(cheques)} />}
            {portfolio === "bank" && <Groups groups={bankGroups(cheques)} banks />}
          </div>
        </Card>
      )}
      <Card title="الشيكات">
        <div className="flex flex-col gap-3">
          <Field label="عرض">
            {({ id }) => (
              <Select
                id={id}
                className="max-w-xs"
                value={showAll ? "all" : "p"}
                onChange={(e) => setShowAll(e.target.value === "all")}
              >
                <option value="p">المعلّقة فقط</option>
                <option value="all">الكل</option>
              </Select>
            )}
          </Field>
          {shown.length === 0 ? (
            <p className="text-mute">لا توجد شيكات. سجّل أول شيك من الأسفل.</p>
          ) : (
            <ul className="flex flex-col gap-2" data-testid="cheque-list">
              {shown.map((c) => (
                <li key={c.id}>
                  <button
                    type="button"
                    className="flex w-full justify-between gap-3 rounded p-2 text-right hover:bg-black/5"
                    onClick={() => setOpenId(c.id)}
                  >
                    <span>
                      <span className="block font-bold">
                        {c.dir === "in" ? "وارد من " : "صادر إلى "}
                        <span data-nolang="">{nameOf(parties, c.party)}</span>
                      </span>
                      <span className="block text-sm text-mute">{detailLine(c)}</span>
                    </span>
                    <span className={cn("num", isOverdue(c) && "font-bold text-red-700")}>
                      {moneyText(c.amt) + " " + symbol(c.cur)}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      </Card>
      <NewCheque parties={parties} />
      {open && (
        <Detail
          key={open.id}
          cheque={open}
          parties={parties}
          onClose={() => setOpenId("")}
          onDelete={() => void remove(open)}
        />
      )}
    </div>
  );
}

registerScreen("chq", ChequesScreen);
registerScreenPlaces("chq", { keywords: "شيك شيكات بنك مستحق" });
