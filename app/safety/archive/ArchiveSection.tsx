// The archive part of the backup screen: the oldest year on offer, the run with its
// confirmation, the list of blocks with undo, and a read-only view of a block's entries.
import { useEffect, useRef, useState } from "react";
import type { Entry } from "../../accounts/records";
import { useRecordSet } from "../../core/records/shared";
import { Button, Callout, Card, Check, Field, Select } from "../../core/ui";
import { moneyText } from "../../core/values";
import { partiesSet, setOf } from "../access";
import { ARCH_NAME } from "../keys";
import {
  archiveBlocked,
  archiveBlocks,
  archiveIntact,
  runArchive,
  undoArchive,
  viewArchive,
} from "./actions";
import {
  type ArchiveText,
  archiveCandidates,
  candidateNotes,
  entryYear,
  isCarried,
  periodText,
} from "./ledger";

const VIEW_LIMIT = 200;
const CLOSING =
  "الأرشفة بتقلّل الذاكرة بس لو عندك ٥ سنين بيانات أو أكتر. الأرشيف جزء من ملف النسخة الاحتياطية وبيرجع مع الاسترجاع. النسخ القديمة من البرنامج مش هتقدر تفتح نسخة فيها أرشيف.";

function sums(entries: readonly Entry[]): { db: number; cr: number } {
  let db = 0;
  let cr = 0;
  for (const e of entries) {
    db += typeof e.db === "number" ? e.db : 0;
    cr += typeof e.cr === "number" ? e.cr : 0;
  }
  return { db, cr };
}

interface Viewing {
  readonly id: string;
  readonly period: string;
  readonly text: ArchiveText;
  readonly party: string;
}

export function ArchiveSection() {
  const slots = useRecordSet(partiesSet);
  const archSet = setOf(ARCH_NAME);
  if (!archSet) throw new Error("archive index");
  useRecordSet(archSet);
  const [chosen, setChosen] = useState<number | null>(null);
  const [ticked, setTicked] = useState(false);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState("");
  const [asking, setAsking] = useState(false);
  const [broken, setBroken] = useState("");
  const [viewing, setViewing] = useState<Viewing | null>(null);
  const answer = useRef<(yes: boolean) => void>(() => undefined);

  const blocks = archiveBlocks();
  const parties = [...slots[0], ...slots[1], ...slots[2]];
  const candidates = archiveCandidates(parties, new Date().getFullYear());
  const proposal = candidates.proposal;
  const blocked = archiveBlocked();
  const names = new Map(parties.map((p) => [p.id, p.name]));

  useEffect(() => {
    let live = true;
    void archiveIntact().then((text) => live && setBroken(text));
    return () => {
      live = false;
    };
  }, [blocks.length]);

  const run = async (year: number) => {
    if (busy) return;
    setBusy(true);
    const text = await runArchive(year, {
      confirmSaved: () =>
        new Promise<boolean>((resolve) => {
          answer.current = (yes) => {
            setAsking(false);
            resolve(yes);
          };
          setAsking(true);
        }),
    });
    setBusy(false);
    setResult(text);
    setChosen(null);
    setTicked(false);
  };

  const undo = async (id: string) => {
    if (busy) return;
    setBusy(true);
    setResult(await undoArchive(id));
    setBusy(false);
    if (viewing?.id === id) setViewing(null);
  };

  const view = async (id: string, period: string) => {
    const read = await viewArchive(id);
    if (!read.ok) return setResult(read.text);
    setViewing({ id, period, text: read.text, party: "" });
  };

  const moving = proposal
    ? parties.flatMap((p) => p.e.filter((e) => !isCarried(e) && entryYear(e) === proposal.from))
    : [];
  const movingSums = sums(moving);
  const shown = viewing?.party ? (viewing.text[viewing.party]?.e ?? []) : [];
  const shownSums = sums(shown);

  return (
    <Card title="٧ · أرشيف أقدم سنة">
      <div className="flex flex-col gap-3" data-part="archive">
        <p>
          الأرشفة بتنقل أقدم سنة بس من الحركات لملف أرشيف على الجهاز. كل حساب بيفضل فيه سطر واحد
          &quot;رصيد مرحّل&quot; بنفس الرصيد بالظبط. الأرشفة يدوية بس، وبتظهر لما يبقى عندك ٥ سنين
          بيانات (السنة الحالية معاهم). قبل الأرشفة بيتحفظ ملف نسخة احتياطية كاملة، ولو لغيت الحفظ
          الأرشفة بتتلغي. تقدر تعرض الحركات المؤرشفة وترجعها في أي وقت.
        </p>
        {broken && <Callout tone="error">{broken}</Callout>}
        {result && (
          <Callout tone={/^(تمت|اتعمل)/.test(result) ? "ok" : "error"}>
            <span data-part="archive-result">{result}</span>
          </Callout>
        )}
        {blocked ? (
          <Callout tone="warn">{blocked}</Callout>
        ) : (
          <>
            {candidateNotes(candidates).map((note) => (
              <p key={note}>{note}</p>
            ))}
            {proposal && (
              <Button onClick={() => setChosen(proposal.from)} disabled={busy}>
                {periodText(proposal.from, proposal.to) +
                  " · " +
                  proposal.n +
                  " حركة · " +
                  proposal.accs +
                  " حساب"}
              </Button>
            )}
            {proposal && chosen === proposal.from && (
              <div className="flex flex-col gap-2" data-part="archive-confirm">
                <div>{"الفترة: " + periodText(proposal.from, proposal.to)}</div>
                <div>{"الحركات اللي هتتنقل: " + proposal.n}</div>
                <div>{"الحسابات: " + proposal.accs}</div>
                <div>
                  {"مدين / دائن (مجموع): " +
                    moneyText(movingSums.db) +
                    " / " +
                    moneyText(movingSums.cr)}
                </div>
                <Check
                  label="فاهم إن حركات السنة دي هتتنقل للأرشيف وهيفضل رصيدها مرحّل"
                  checked={ticked}
                  onChange={(e) => setTicked(e.target.checked)}
                />
                <Button
                  variant="primary"
                  disabled={!ticked || busy}
                  onClick={() => void run(proposal.from)}
                >
                  {busy ? "جاري النسخ والأرشفة..." : "أرشف سنة " + proposal.from + " دلوقتي"}
                </Button>
              </div>
            )}
          </>
        )}
        {asking && (
          <Callout tone="warn" title="الملف اتحفظ على الموبايل؟">
            <div className="flex flex-wrap gap-2">
              <Button variant="primary" onClick={() => answer.current(true)}>
                أيوه، الملف اتحفظ، كمّل الأرشفة
              </Button>
              <Button onClick={() => answer.current(false)}>لأ، الغي الأرشفة</Button>
            </div>
          </Callout>
        )}
        {blocks.length > 0 && (
          <div className="flex flex-col gap-2">
            <h4>الأرشيف الحالي</h4>
            <ul className="flex flex-col gap-2" data-part="archive-blocks">
              {blocks.map((block) => {
                const period = periodText(block.from, block.to);
                return (
                  <li
                    key={block.id}
                    className="flex flex-wrap items-center gap-3"
                    data-block={block.id}
                  >
                    <span>{period}</span>
                    <span>{block.n} حركة</span>
                    <span>{block.accs} حساب</span>
                    <Button size="sm" onClick={() => void view(block.id, period)}>
                      عرض الحركات
                    </Button>
                    <Button size="sm" disabled={busy} onClick={() => void undo(block.id)}>
                      تراجع
                    </Button>
                  </li>
                );
              })}
            </ul>
          </div>
        )}
        {viewing && (
          <Card title={"الحركات المؤرشفة " + viewing.period + " (للعرض فقط)"}>
            <div className="flex flex-col gap-2" data-part="archive-view">
              <Field label="الحساب">
                {(ids) => (
                  <Select
                    id={ids.id}
                    value={viewing.party}
                    onChange={(e) => setViewing({ ...viewing, party: e.target.value })}
                  >
                    <option value="">اختار حساب</option>
                    {Object.keys(viewing.text).map((id) => (
                      <option key={id} value={id} data-nolang="">
                        {names.get(id) ?? id}
                      </option>
                    ))}
                  </Select>
                )}
              </Field>
              {viewing.party && (
                <>
                  <div>
                    {shown.length +
                      " حركة · مدين " +
                      moneyText(shownSums.db) +
                      " · دائن " +
                      moneyText(shownSums.cr)}
                  </div>
                  <ul className="flex flex-col gap-1">
                    {shown.slice(0, VIEW_LIMIT).map((e, i) => (
                      <li key={e.id ?? i} className="flex flex-wrap gap-3">
                        <span>{e.d}</span>
                        <span data-nolang="">{e.t}</span>
                        {e.db ? <span>{"مدين " + moneyText(e.db)}</span> : null}
                        {e.cr ? <span>{"دائن " + moneyText(e.cr)}</span> : null}
                      </li>
                    ))}
                  </ul>
                  {shown.length > VIEW_LIMIT && <p>بيعرض أول 200 حركة.</p>}
                </>
              )}
              <Button onClick={() => setViewing(null)}>اقفل</Button>
            </div>
          </Card>
        )}
        <p>{CLOSING}</p>
      </div>
    </Card>
  );
}
