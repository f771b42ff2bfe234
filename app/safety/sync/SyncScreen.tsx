// The synchronisation screen and the connection indicator in the header.
import { useState } from "react";
import { hasDriveRelay } from "../../core/bridge";
import { useRecordSet } from "../../core/records/shared";
import { useNavigate } from "../../core/shell/context";
import { registerHeaderItem } from "../../core/shell/headerItems";
import { registerMainScreenHook } from "../../core/shell/mainScreenParts";
import { registerScreen } from "../../core/shell/screens";
import { Button, Callout, Card, Field, TextInput, cn } from "../../core/ui";
import { accountSet, builtInClient, readAccount } from "./account";
import type { SyncStatus } from "./run";
import { ensureSync, syncNow, useSyncStatus } from "./service";
import { pasteLink, signIn, signOut } from "./signin";
import { registerScreenPlaces } from "../../core/search/screenSearch";

export const TITLE = "المزامنة بين الموبايل والكمبيوتر";
const NO_RELAY_TITLE = "متاحة في التطبيقات المثبتة";
const NO_RELAY =
  "المزامنة شغالة في تطبيق الموبايل وبرنامج الكمبيوتر. الصفحة دي (النسخة على الويب) ما بتدعمهاش. استخدم النسخة الاحتياطية والدمج.";
const EXPLAIN =
  "بيانات الجهازين بتتزامن تلقائيا عن طريق ملف مخفي في حساب Google Drive بتاعك. اللي بتضيفه أو بتمسحه في جهاز بيظهر في التاني خلال دقيقة تقريبا، والبرنامج بيدمج التعديلات من الجهازين من غير ما يمسح حاجة. لازم الجهازين يكونوا مسجلين بنفس حساب جوجل.";
const OFF = "مش متصل. ادخل بيانات الربط (مرة واحدة على كل جهاز) وسجّل الدخول.";
const IMPORTANT =
  "النسخة على Drive بتتخزن في مساحة مخفية خاصة بالبرنامج. لو مسحت صلاحية البرنامج من حساب جوجل بتتمسح النسخة، لكن بياناتك تفضل على الجهازين. لو عدّلت نفس الصفقة في الجهازين في نفس الوقت، بتفضل نسخة الجهاز اللي عدّل آخر واحد.";
export const SIGN_IN = "تسجيل الدخول بجوجل وتفعيل المزامنة";
export const SIGN_OUT = "إيقاف المزامنة وتسجيل الخروج";
export const SYNC_NOW = "زامن الآن";
const PASTE_SUMMARY = 'جوجل رجّعني لصفحة فيها خطأ ("يتعذر الوصول")';
const PASTE_FIELD = "الرابط من شريط العنوان";
const PASTE_BUTTON = "إكمال الدخول بالرابط";

/** The state line of a switched-on device. */
export function statusText(status: SyncStatus): string {
  if (status.kind === "busy") return "بيزامن…";
  if (status.kind === "error") return "في مشكلة";
  if (status.kind === "ok") return "متزامن " + status.at;
  return "متصل";
}

function Row({ label, children }: { label: string; children: string }) {
  return (
    <div className="flex gap-2">
      <span className="font-semibold">{label}</span>
      <span>{children}</span>
    </div>
  );
}

function SyncScreen() {
  const account = readAccount(useRecordSet(accountSet));
  const status = useSyncStatus();
  const [cid, setCid] = useState("");
  const [sec, setSec] = useState("");
  const [url, setUrl] = useState("");
  const [note, setNote] = useState<{ text: string; bad: boolean } | null>(null);
  const [working, setWorking] = useState(false);

  if (!hasDriveRelay()) {
    return (
      <div className="flex flex-col gap-4" data-testid="sync-screen">
        <Callout tone="info" title={NO_RELAY_TITLE}>
          {NO_RELAY}
        </Callout>
        <Important />
      </div>
    );
  }

  const act = async (work: () => Promise<string>) => {
    setWorking(true);
    try {
      const message = await work();
      setNote(message ? { text: message, bad: true } : null);
    } finally {
      setWorking(false);
    }
  };
  const waiting = (text: string) => setNote({ text, bad: false });
  const failure = status.kind === "error" ? status.message : "";

  return (
    <div className="flex flex-col gap-4" data-testid="sync-screen">
      <Card title={TITLE}>
        <div className="flex flex-col gap-3">
          <p>{EXPLAIN}</p>
          {account.on ? (
            <>
              <Row label="الحالة">{statusText(status)}</Row>
              <Row label="الحساب">{account.email || "حساب جوجل"}</Row>
              <div className="flex flex-wrap gap-2">
                <Button variant="primary" onClick={syncNow} disabled={status.kind === "busy"}>
                  {SYNC_NOW}
                </Button>
                <Button disabled={working} onClick={() => void act(() => signOut())}>
                  {SIGN_OUT}
                </Button>
              </div>
            </>
          ) : (
            <>
              <p>{OFF}</p>
              {!builtInClient() && (
                <>
                  <Field label="Client ID">
                    {(ids) => (
                      <TextInput
                        id={ids.id}
                        dir="ltr"
                        value={cid}
                        placeholder={account.cid}
                        onChange={(e) => setCid(e.target.value)}
                      />
                    )}
                  </Field>
                  <Field label="Client secret">
                    {(ids) => (
                      <TextInput
                        id={ids.id}
                        dir="ltr"
                        type="password"
                        value={sec}
                        onChange={(e) => setSec(e.target.value)}
                      />
                    )}
                  </Field>
                </>
              )}
              <div>
                <Button
                  variant="primary"
                  disabled={working}
                  onClick={() => void act(() => signIn({ cid, sec }, waiting))}
                >
                  {SIGN_IN}
                </Button>
              </div>
              <details>
                <summary>{PASTE_SUMMARY}</summary>
                <div className="mt-3 flex flex-col gap-2">
                  <Field label={PASTE_FIELD}>
                    {(ids) => (
                      <TextInput
                        id={ids.id}
                        dir="ltr"
                        value={url}
                        onChange={(e) => setUrl(e.target.value)}
                      />
                    )}
                  </Field>
                  <div>
                    <Button
                      disabled={working}
                      onClick={() => void act(() => pasteLink({ cid, sec }, url))}
                    >
                      {PASTE_BUTTON}
                    </Button>
                  </div>
                </div>
              </details>
            </>
          )}
          {failure && (
            <Callout tone="error">
              <span data-testid="sync-error">{failure}</span>
            </Callout>
          )}
          {note && (
            <Callout tone={note.bad ? "error" : "info"}>
              <span data-testid="sync-note">{note.text}</span>
            </Callout>
          )}
        </div>
      </Card>
      <Important />
    </div>
  );
}

function Important() {
  return (
    <Callout tone="warn" title="مهم">
      {IMPORTANT}
    </Callout>
  );
}

const DOT: Record<SyncStatus["kind"], string> = {
  idle: "bg-emerald-500",
  ok: "bg-emerald-500",
  busy: "bg-gold animate-pulse",
  error: "bg-red-600",
};

/** The header's dot: the state of synchronisation at a glance; opens the screen. */
function SyncIndicator() {
  const account = readAccount(useRecordSet(accountSet));
  const status = useSyncStatus();
  const navigate = useNavigate();
  if (!hasDriveRelay()) return null;
  const label = !account.on
    ? "مش متصل"
    : status.kind === "error"
      ? status.message
      : statusText(status);
  return (
    <button
      type="button"
      onClick={() => navigate("sync")}
      title={label}
      aria-label={label}
      data-testid="sync-indicator"
      data-state={account.on ? status.kind : "off"}
      className="flex size-9 items-center justify-center rounded-lg hover:bg-kv-l"
    >
      <span
        aria-hidden
        className={cn("size-2.5 rounded-full", account.on ? DOT[status.kind] : "bg-mute/50")}
      />
    </button>
  );
}

registerScreen("sync", SyncScreen);
registerScreenPlaces("sync", { keywords: "مزامنة درايف جوجل سحابة" });
registerHeaderItem("sync", SyncIndicator, 20);
registerMainScreenHook(ensureSync);
