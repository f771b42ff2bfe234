// The backup screen: the state of the backups, saving, restoring a file or a restore point,
// the restore points, the cloud copy, a quick data check, the data size, and copy and paste.
import { useEffect, useRef, useState } from "react";
import { hostKind, openBackupFile } from "../core/bridge";
import { useRecordSet } from "../core/records/shared";
import { useShell } from "../core/shell/context";
import { registerMainScreenHook } from "../core/shell/mainScreenParts";
import { registerScreen } from "../core/shell/screens";
import { sizeEstimate } from "../core/store";
import { Button, Callout, Card, Check, Field, TextArea, TextInput, toast } from "../core/ui";
import { partiesSet, readStored, storesReady } from "./access";
import { ArchiveSection } from "./archive/ArchiveSection";
import { currentCounts, currentDocument, hasArchive, lastDocumentLength } from "./backup";
import { type Preview, checkBeforeRestore, dateTimeText, previewLines } from "./check";
import { ensureDailyFile } from "./daily";
import { mergeAll, replaceAll, saveNow } from "./flow";
import {
  KIND_TEXT,
  LABELS,
  POINT_FAILED,
  type RestorePoint,
  addPoint,
  checkPoint,
  deletePoint,
  historySet,
  intactText,
  metaSet,
  pointsOf,
  readMeta,
} from "./points";
import {
  backupSizeText,
  dataCheckText,
  pointSizeText,
  speedLevel,
  statusHeader,
} from "./screenTexts";
import { syncIsOn } from "./syncMeta";
import { T } from "./texts";
import { registerScreenPlaces } from "../core/search/screenSearch";

export const GO_FLAG = "kv.bk.go";

/** Opens the backup screen ready to save: it starts saving at once when it finds the flag. */
export function openBackupNow(navigate: (id: string) => void): void {
  sessionStorage.setItem(GO_FLAG, "1");
  navigate("backup");
}
const NO_COPY = 'النسخ كنص مش متاح مع وجود أرشيف، استخدم "عمل نسخة احتياطية الآن" (ملف).';

interface Pending {
  readonly text: string;
  readonly source: string;
}

function syncAccount(): { on: boolean; email: string } {
  const meta = readStored("acct.meta.v1") as { on?: unknown; email?: unknown } | undefined;
  return {
    on: meta?.on === true,
    email: typeof meta?.email === "string" ? meta.email : "",
  };
}

function takeGoFlag(): boolean {
  try {
    const set = sessionStorage.getItem(GO_FLAG) === "1";
    sessionStorage.removeItem(GO_FLAG);
    return set;
  } catch {
    return false;
  }
}

export function BackupScreen() {
  const shell = useShell();
  const navigate = shell.navigate;
  const meta = readMeta(useRecordSet(metaSet));
  const points = pointsOf(useRecordSet(historySet));
  useRecordSet(partiesSet);
  const [now, setNow] = useState(() => Date.now());
  const [encrypt, setEncrypt] = useState(false);
  const [password, setPassword] = useState("");
  const [line, setLine] = useState("");
  const [busy, setBusy] = useState(false);
  const [asking, setAsking] = useState<Pending | null>(null);
  const [askPassword, setAskPassword] = useState("");
  const [preview, setPreview] = useState<Preview | null>(null);
  const [noPoint, setNoPoint] = useState<string | null>(null);
  const [checks, setChecks] = useState<Record<string, string>>({});
  const [health, setHealth] = useState("");
  const [pasted, setPasted] = useState("");
  const saveRef = useRef<() => void>(() => undefined);

  const counts = currentCounts();
  const header = statusHeader(meta, now);
  const account = syncAccount();

  const runSave = async () => {
    if (busy) return;
    setBusy(true);
    const outcome = await saveNow(encrypt ? password : undefined);
    setBusy(false);
    setNow(Date.now());
    setLine(outcome.text);
    if (outcome.saved) toast(T.savedGeneral);
  };
  useEffect(() => {
    saveRef.current = () => void runSave();
  });

  useEffect(() => {
    const go = takeGoFlag();
    const start = go ? setTimeout(() => saveRef.current(), 600) : undefined;
    const daily = setTimeout(() => {
      void (async () => {
        await storesReady();
        const m = readMeta(metaSet.get());
        const parties = currentCounts().acc;
        if (Date.now() - m.auto > 86_400_000 && parties > 0) {
          await addPoint("auto", LABELS.daily).catch(() => undefined);
        }
      })();
    }, 4000);
    return () => {
      if (start) clearTimeout(start);
      clearTimeout(daily);
    };
  }, []);

  const check = async (pending: Pending, pass?: string) => {
    const result = await checkBeforeRestore(pending.text, pending.source, pass);
    if (result.kind === "password") {
      setAsking(pending);
      setAskPassword("");
      return;
    }
    setAsking(null);
    if (result.kind === "refused") {
      setLine(result.text);
      setPreview(null);
      return;
    }
    setLine("");
    setPreview(result.preview);
  };

  const fileInput = useRef<HTMLInputElement>(null);

  const openFile = async () => {
    // Without the desktop host the browser's own file picker reads the file.
    if (hostKind() !== "desktop") {
      fileInput.current?.click();
      return;
    }
    const answer = await openBackupFile();
    if (!answer.ok) return setLine(T.openFailed);
    if (!answer.text) return setLine(T.openCancelled);
    await check({ text: answer.text, source: T.sourceFile });
  };

  const finish = (text: string) => {
    setPreview(null);
    setNoPoint(null);
    setNow(Date.now());
    setLine(text);
    toast(text);
    // The dashboard, or the start screen where there is none yet.
    navigate(shell.allowed("dash") ? "dash" : "home");
  };

  const replace = async (withoutPoint: boolean) => {
    if (!preview || busy) return;
    setBusy(true);
    const outcome = await replaceAll(preview.inner, { withoutPoint });
    setBusy(false);
    if (outcome.kind === "done") return finish(outcome.text);
    if (outcome.kind === "noPoint") return setNoPoint(outcome.text);
    setLine(outcome.text);
  };

  const merge = async () => {
    if (!preview || busy) return;
    setBusy(true);
    const outcome = await mergeAll(preview.inner);
    setBusy(false);
    if (outcome.kind === "done") return finish(outcome.text);
    setLine(outcome.text);
  };

  const fromPoint = async (point: RestorePoint) => {
    const text = await intactText(point);
    if (text === null) return setLine(POINT_FAILED);
    const source = T.sourcePoint(dateTimeText(point.ts));
    const result = await checkBeforeRestore(text, source);
    if (result.kind !== "preview") return setLine(POINT_FAILED);
    // The point's fingerprint was compared above, so the preview may say so.
    setPreview({ ...result.preview, sum: "ok", counts: point.counts, ts: point.ts });
  };

  const copyText = async () => {
    if (hasArchive()) return setLine(NO_COPY);
    try {
      await navigator.clipboard.writeText(currentDocument());
    } catch {
      // Without clipboard access the text is put where the user can select and copy it.
      setPasted(currentDocument());
    }
  };

  const dataSize = [
    "acct.slot1.v1",
    "acct.slot2.v1",
    "acct.slot3.v1",
    "acct.inv.v1",
    "acct.cash.v1",
    "acct.deals.v1",
    "acct.rates.v1",
    "acct.ship.v1",
  ]
    .map((name) => sizeEstimate(readStored(name) ?? []))
    .reduce((a, b) => a + b, 0);
  // The document is built only when a button asks for it; its size is the last build's, or
  // the stored data's estimate before any build.
  const docLength = lastDocumentLength() ?? dataSize;

  return (
    <div className="flex flex-col gap-4">
      <Callout tone={header.tone} title={header.title}>
        {header.lines.map((l) => (
          <div key={l}>{l}</div>
        ))}
      </Callout>
      <div className="flex flex-wrap gap-4" data-part="counts">
        <span>{counts.acc} حساب</span>
        <span>{counts.mov} حركة</span>
        <span>{counts.inv} صنف</span>
        <span>{counts.doc} فاتورة/سند</span>
      </div>
      {line && (
        <Callout tone="info">
          <span data-part="line">{line}</span>
        </Callout>
      )}

      {asking && (
        <Card title={T.passwordTitle}>
          <Field label={T.passwordAsk}>
            {(ids) => (
              <TextInput
                id={ids.id}
                type="password"
                value={askPassword}
                onChange={(e) => setAskPassword(e.target.value)}
              />
            )}
          </Field>
          <div className="mt-3 flex gap-2">
            <Button variant="primary" onClick={() => void check(asking, askPassword)}>
              {T.open}
            </Button>
            <Button onClick={() => setAsking(null)}>{T.cancel}</Button>
          </div>
        </Card>
      )}

      {preview && (
        <Card title={T.previewTitle}>
          <div data-part="preview" className="flex flex-col gap-1">
            {previewLines(preview, syncIsOn())
              .slice(1)
              .map((l) => (
                <div key={l}>{l}</div>
              ))}
          </div>
          {noPoint ? (
            <div className="mt-3 flex flex-col gap-2">
              <Callout tone="warn">{noPoint}</Callout>
              <div className="flex gap-2">
                <Button variant="primary" onClick={() => void replace(true)}>
                  {T.continueWithoutPoint}
                </Button>
                <Button onClick={() => (setPreview(null), setNoPoint(null))}>{T.cancel}</Button>
              </div>
            </div>
          ) : (
            <div className="mt-3 flex flex-wrap gap-2">
              <Button variant="primary" onClick={() => void merge()} disabled={busy}>
                {T.mergeButton}
              </Button>
              <Button onClick={() => void replace(false)} disabled={busy}>
                {T.replaceButton}
              </Button>
              <Button onClick={() => setPreview(null)}>{T.cancel}</Button>
            </div>
          )}
        </Card>
      )}

      <Card title="١ · نسخة احتياطية الآن">
        <div className="flex flex-col gap-3">
          <Check
            label={T.encryptBox}
            checked={encrypt}
            onChange={(e) => setEncrypt(e.target.checked)}
          />
          {encrypt && (
            <>
              <Field label={T.passwordField}>
                {(ids) => (
                  <TextInput
                    id={ids.id}
                    type="password"
                    value={password}
                    onChange={(e) => setPassword(e.target.value)}
                  />
                )}
              </Field>
              <Callout tone="warn">احفظ كلمة السر. لو ضاعت، ما فيش أي طريقة لفتح الملف.</Callout>
            </>
          )}
          <div className="flex flex-wrap gap-2">
            <Button variant="primary" onClick={() => void runSave()} disabled={busy}>
              {T.saveButton}
            </Button>
            <Button
              onClick={() =>
                void addPoint("manual", LABELS.quick).then((r) => {
                  setNow(Date.now());
                  setLine(r.ok ? "تم حفظ نقطة استرجاع داخل البرنامج." : T.saveFailed);
                })
              }
            >
              نقطة استرجاع سريعة
            </Button>
          </div>
        </div>
      </Card>

      <Card title="٢ · استرجاع">
        <Button onClick={() => void openFile()}>فتح ملف واسترجاعه</Button>
        <input
          ref={fileInput}
          type="file"
          accept=".json,application/json"
          hidden
          data-testid="backup-file"
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = "";
            if (!file) return setLine(T.openCancelled);
            file.text().then(
              (text) => void check({ text, source: T.sourceFile }),
              () => setLine(T.openFailed),
            );
          }}
        />
      </Card>

      <Card title={`٣ · نقاط الاسترجاع (${points.length})`}>
        {points.length === 0 ? (
          <p>لسه ما فيش نقاط. بتتعمل تلقائياً مرة كل يوم، وعند كل نسخة.</p>
        ) : (
          <ul className="flex flex-col gap-2" data-part="points">
            {points.map((point) => (
              <li
                key={point.id}
                className="flex flex-wrap items-center gap-3"
                data-point={point.id}
              >
                <span>{dateTimeText(point.ts)}</span>
                <span>{KIND_TEXT[point.kind] ?? point.kind}</span>
                <span>{point.label}</span>
                <span>{point.counts?.acc ?? 0} حساب</span>
                <span>{point.counts?.mov ?? 0} حركة</span>
                <span>{pointSizeText(point.size)}</span>
                {checks[point.id] && <span data-part="check">{checks[point.id]}</span>}
                <Button size="sm" onClick={() => void fromPoint(point)}>
                  استرجاع
                </Button>
                <Button
                  size="sm"
                  onClick={() =>
                    void checkPoint(point).then((r) => setChecks((c) => ({ ...c, [point.id]: r })))
                  }
                >
                  فحص السلامة
                </Button>
                <Button size="sm" onClick={() => void deletePoint(point)}>
                  حذف
                </Button>
              </li>
            ))}
          </ul>
        )}
      </Card>

      <Card title="٤ · نسخة سحابية (Google Drive)">
        {account.on ? (
          <div className="flex flex-col gap-2">
            <p>
              {"المزامنة شغالة" +
                (account.email ? " على " + account.email : "") +
                ": بياناتك بتتحفظ على حسابك في Drive وتتزامن بين الموبايل والكمبيوتر."}
            </p>
            <Button onClick={() => navigate("sync")}>فتح شاشة المزامنة</Button>
          </div>
        ) : (
          <div className="flex flex-col gap-2">
            <p>المزامنة السحابية مش متفعلة. فعّلها علشان تبقى عندك نسخة تانية خارج الجهاز.</p>
            <Button onClick={() => navigate("sync")}>تفعيل المزامنة</Button>
          </div>
        )}
      </Card>

      <Card title="٥ · فحص صحة البيانات">
        <div className="flex flex-col gap-2">
          <Button onClick={() => setHealth(dataCheckText(currentDocument()))}>
            افحص بياناتي الآن
          </Button>
          {health && <p data-part="health">{health}</p>}
          <p>
            {"حجم البيانات: " +
              pointSizeText(dataSize) +
              ". نصيحة: اعمل نسخة ملف كل أسبوع واحفظها خارج الجهاز (فلاش أو إيميل)."}
          </p>
        </div>
      </Card>

      <Card title="٦ · حجم البيانات والسرعة">
        <div className="flex flex-wrap gap-4">
          <span>{counts.acc} حساب</span>
          <span>{counts.mov} حركة</span>
          <span>{backupSizeText(docLength)}</span>
          <span>{"~" + Math.round(25 + counts.mov / 1000) + " MB"}</span>
        </div>
        <p>{speedLevel(counts.mov)}</p>
      </Card>

      <ArchiveSection />

      <details>
        <summary>خيارات متقدمة (نسخ ولصق)</summary>
        <div className="mt-3 flex flex-col gap-2">
          <Button onClick={() => void copyText()}>نسخ النسخة الاحتياطية كنص</Button>
          <Field label="الصق نسخة هنا">
            {(ids) => (
              <TextArea id={ids.id} value={pasted} onChange={(e) => setPasted(e.target.value)} />
            )}
          </Field>
          <Button onClick={() => void check({ text: pasted, source: T.sourcePasted })}>
            فحص النسخة الملصوقة
          </Button>
        </div>
      </details>
    </div>
  );
}

registerScreen("backup", BackupScreen);
registerScreenPlaces("backup", { keywords: "نسخة احتياطية نسخ استرجاع ملف" });
registerMainScreenHook(ensureDailyFile);
