// The login gate in front of the whole application: first-run set-up with the one-time
// recovery code, login with its lockout, recovery by code, the wipe page, logout and the
// automatic logout after the page was hidden for a while.
import { type ReactNode, useEffect, useRef, useState } from "react";
import { setCurrentUser, useCurrentUser } from "../permissions";
import { LOGOUT_EVENT } from "../shell/MoreScreen";
import { wipeAll } from "../store";
import { Button } from "../ui/Button";
import { Callout } from "../ui/Callout";
import { TextField } from "../ui/Field";
import { googleAvailable, recoverByGoogle } from "./google";
import { HiddenWatch, Lockout, lockedText } from "./lockout";
import {
  type UserRecord,
  LOGIN_FAILED,
  NEW_PASSWORD_SHORT,
  PASSWORDS_DIFFER,
  WRONG_CODE,
  asPermissionUser,
  matchLogin,
  matchRecoveryCode,
  newAdministrator,
  recovered,
  setupError,
  usersOf,
} from "./users";
import {
  USERS_DAMAGED_TEXT,
  changeUsers,
  setSkipFlag,
  skipFlag,
  usersDamaged,
  usersSet,
  writeLastLogin,
} from "./usersSet";
import { useRecordSet } from "../records/shared";

export const SETUP_TITLE = "أهلاً بيك. اعمل حساب المدير لحماية بياناتك";
export const SETUP_NOTE =
  "أنت المدير وليك كل الصلاحيات. بعد كده تضيف موظفينك من (المزيد ثم المستخدمين) وتحدد لكل واحد يشوف إيه ويعمل إيه. وكل عملية بتتسجل باسم اللي عملها.";
export const CODE_TITLE = "تم تفعيل القفل";
export const CODE_NOTE =
  "احتفظ بكود الاسترجاع ده في مكان آمن (اكتبه في ورقة أو صوّره). لو المدير نسي الباسورد هو الوسيلة الوحيدة لتغييره من غير ما تمسح البيانات. مش هيظهر تاني.";
export const FORGOT_NOTE =
  "لو أنت المدير: اكتب كود الاسترجاع اللي اتعرض وقت التفعيل واختار باسورد جديد. لو موظف: اطلب من المدير يغيّر الباسورد من شاشة المستخدمين.";
export const WIPE_WARNING =
  "تحذير: أي بيانات مش متسجلة في نسخة احتياطية أو درايف على الجهاز ده هتضيع.";
export const WIPE_WORD = "مسح";

// One counter for login and recovery, kept for the life of the page.
const lockout = new Lockout();

type View =
  | { readonly k: "login" }
  | { readonly k: "forgot" }
  | { readonly k: "wipe" }
  | {
      readonly k: "code";
      readonly code: string;
      readonly user: UserRecord;
      readonly adds: boolean;
    };

/** Seconds left of the shared lockout, redrawn every second while it runs. */
function useLockSeconds(): [number, () => boolean] {
  const [now, setNow] = useState(() => Date.now());
  const seconds = lockout.secondsLeft(now);
  useEffect(() => {
    if (seconds <= 0) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [seconds]);
  const fail = () => {
    const at = Date.now();
    const locked = lockout.fail(at);
    setNow(at);
    return locked;
  };
  return [seconds, fail];
}

function GatePage({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div
      className="flex min-h-full items-center justify-center bg-page px-4 py-10"
      data-testid="gate"
    >
      <div className="w-full max-w-md rounded-2xl border border-line bg-card p-6 shadow-lg">
        <h1 className="mb-4 text-xl leading-8 font-bold text-ink">{title}</h1>
        <div className="flex flex-col gap-4">{children}</div>
      </div>
    </div>
  );
}

function Problem({ text }: { text: string }) {
  if (!text) return null;
  return (
    <p className="text-sm font-semibold text-red-700" role="alert" data-testid="gate-message">
      {text}
    </p>
  );
}

function logIn(user: UserRecord, password: boolean): void {
  if (password) writeLastLogin(user.id);
  lockout.succeed();
  setCurrentUser(asPermissionUser(user));
}

function SetupPage({ onCode }: { onCode: (code: string, user: UserRecord) => void }) {
  const [name, setName] = useState("");
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [again, setAgain] = useState("");
  const [problem, setProblem] = useState("");
  const submit = () => {
    const refused = setupError(username, password, again);
    setProblem(refused);
    if (refused) return;
    const made = newAdministrator(name, username, password);
    onCode(made.code, made.user);
  };
  return (
    <GatePage title={SETUP_TITLE}>
      <p className="text-sm leading-7 text-mute">{SETUP_NOTE}</p>
      <TextField label="اسمك (يظهر في السجل)" value={name} onChange={setName} testId="setup-name" />
      <TextField label="اليوزر" value={username} onChange={setUsername} testId="setup-user" />
      <TextField
        label="الباسورد"
        value={password}
        onChange={setPassword}
        secret
        testId="setup-pass"
      />
      <TextField
        label="أعد كتابة الباسورد"
        value={again}
        onChange={setAgain}
        secret
        testId="setup-again"
      />
      <Problem text={problem} />
      <Button variant="primary" disabled={!username || !password || !again} onClick={submit}>
        تفعيل القفل
      </Button>
      <button
        type="button"
        className="text-sm text-kv underline"
        onClick={() => {
          setSkipFlag(true);
          setCurrentUser(null);
          window.dispatchEvent(new Event(GATE_EVENT));
        }}
      >
        تخطي دلوقتي (تقدر تفعله بعدين من الإعدادات)
      </button>
    </GatePage>
  );
}

function CodePage({ code, onSaved }: { code: string; onSaved: () => string }) {
  const [problem, setProblem] = useState("");
  const [copied, setCopied] = useState(false);
  return (
    <GatePage title={CODE_TITLE}>
      <p className="text-sm leading-7">{CODE_NOTE}</p>
      <p
        className="rounded-xl border border-gold/40 bg-gold-l py-3 text-center text-2xl font-bold tracking-widest"
        dir="ltr"
        data-testid="recovery-code"
      >
        {code}
      </p>
      <div className="flex flex-wrap gap-2">
        <Button
          onClick={() => {
            void navigator.clipboard?.writeText(code).then(
              () => setCopied(true),
              () => setCopied(false),
            );
          }}
        >
          {copied ? "اتنسخ" : "نسخ الكود"}
        </Button>
        <Button variant="primary" onClick={() => setProblem(onSaved())}>
          حفظت الكود
        </Button>
      </div>
      <Problem text={problem} />
    </GatePage>
  );
}

function LoginPage({ onForgot }: { onForgot: () => void }) {
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [problem, setProblem] = useState("");
  const [seconds, fail] = useLockSeconds();
  const submit = () => {
    if (seconds > 0) return;
    const user = matchLogin(usersOf(usersSet.get()), username, password);
    if (!user) {
      setProblem(fail() ? "" : LOGIN_FAILED);
      return;
    }
    setUsername("");
    setPassword("");
    setProblem("");
    logIn(user, true);
  };
  return (
    <GatePage title="تسجيل الدخول">
      <form
        className="flex flex-col gap-4"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <TextField label="اليوزر" value={username} onChange={setUsername} testId="login-user" />
        <TextField
          label="الباسورد"
          value={password}
          onChange={setPassword}
          secret
          testId="login-pass"
        />
        <Problem text={seconds > 0 ? lockedText(seconds) : problem} />
        <Button type="submit" variant="primary" disabled={seconds > 0}>
          دخول
        </Button>
      </form>
      <button type="button" className="text-sm text-kv underline" onClick={onForgot}>
        نسيت الباسورد؟
      </button>
    </GatePage>
  );
}

function ForgotPage({
  onCode,
  onWipe,
  onBack,
}: {
  onCode: (code: string, user: UserRecord) => void;
  onWipe: () => void;
  onBack: () => void;
}) {
  const [code, setCode] = useState("");
  const [password, setPassword] = useState("");
  const [again, setAgain] = useState("");
  const [problem, setProblem] = useState("");
  const [seconds, fail] = useLockSeconds();
  const [busy, setBusy] = useState(false);
  const byCode = () => {
    if (seconds > 0) return;
    const admin = matchRecoveryCode(usersOf(usersSet.get()), code);
    if (!admin) {
      setProblem(fail() ? "" : WRONG_CODE);
      return;
    }
    if (password.length < 4) return setProblem(NEW_PASSWORD_SHORT);
    if (password !== again) return setProblem(PASSWORDS_DIFFER);
    const next = recovered(admin, password);
    onCode(next.code, next.user);
  };
  const users = usersOf(usersSet.get());
  const offerGoogle = googleAvailable() && users.some((u) => u.role === "admin" && !!u.g);
  const byGoogle = async () => {
    if (seconds > 0 || busy) return;
    setBusy(true);
    const result = await recoverByGoogle(users, password, again, setProblem);
    setBusy(false);
    if (result.kind === "recovered") return onCode(result.code, result.user);
    setProblem(result.counts && fail() ? "" : result.message);
  };
  return (
    <GatePage title="نسيت الباسورد">
      <p className="text-sm leading-7 text-mute">{FORGOT_NOTE}</p>
      <TextField
        label="كود الاسترجاع (للمدير) أو اتركه فاضي واستخدم جوجل"
        value={code}
        onChange={setCode}
        testId="forgot-code"
      />
      <TextField
        label="الباسورد الجديد"
        value={password}
        onChange={setPassword}
        secret
        testId="forgot-pass"
      />
      <TextField
        label="أعد كتابة الباسورد الجديد"
        value={again}
        onChange={setAgain}
        secret
        testId="forgot-again"
      />
      <Problem text={seconds > 0 ? lockedText(seconds) : problem} />
      <Button variant="primary" disabled={seconds > 0} onClick={byCode}>
        تغيير الباسورد بالكود
      </Button>
      {offerGoogle && (
        <Button disabled={seconds > 0 || busy} onClick={() => void byGoogle()}>
          استرجاع بحساب جوجل (اكتب الباسورد الجديد فوق)
        </Button>
      )}
      <div className="flex flex-wrap justify-between gap-2">
        <button type="button" className="text-sm text-kv underline" onClick={onWipe}>
          المدير مش معاه الكود
        </button>
        <button type="button" className="text-sm text-kv underline" onClick={onBack}>
          رجوع
        </button>
      </div>
    </GatePage>
  );
}

function WipePage({ onBack }: { onBack: () => void }) {
  const [word, setWord] = useState("");
  return (
    <GatePage title="مفيش كود استرجاع">
      <p className="text-sm leading-7">
        الطريقة الوحيدة إنك تمسح بيانات البرنامج على الجهاز ده وتبدأ من جديد، وبعدها ترجّع بياناتك من
        نسخة احتياطية أو من جوجل درايف.
      </p>
      <Callout tone="warn">{WIPE_WARNING}</Callout>
      <TextField
        label="اكتب كلمة (مسح) للتأكيد"
        value={word}
        onChange={setWord}
        testId="wipe-word"
      />
      <Button variant="danger" disabled={word.trim() !== WIPE_WORD} onClick={() => wipeAll()}>
        مسح البيانات وبدء من جديد
      </Button>
      <button type="button" className="text-sm text-kv underline" onClick={onBack}>
        رجوع
      </button>
    </GatePage>
  );
}

function DamagedPage({ onWipe }: { onWipe: () => void }) {
  return (
    <GatePage title="تسجيل الدخول">
      <Callout tone="error">{USERS_DAMAGED_TEXT}</Callout>
      <Button variant="danger" onClick={onWipe}>
        صفحة مسح البيانات
      </Button>
    </GatePage>
  );
}

/** Asks the gate to look again (after the skip link or the settings' lock button). */
export const GATE_EVENT = "kv-gate";

/** The gate: the application is drawn only when a user is logged in or the lock is skipped. */
export function LoginGate({ children }: { children: ReactNode }) {
  const user = useCurrentUser();
  const stored = useRecordSet(usersSet);
  const users = usersOf(stored);
  const [view, setView] = useState<View>({ k: "login" });
  const [, redraw] = useState(0);
  const hiddenWatch = useRef(new HiddenWatch());

  useEffect(() => {
    const again = () => redraw((n) => n + 1);
    const logout = () => {
      setCurrentUser(null);
      setView({ k: "login" });
    };
    const visibility = () => {
      if (document.visibilityState === "hidden") hiddenWatch.current.hidden(Date.now());
      else if (hiddenWatch.current.shown(Date.now())) logout();
    };
    window.addEventListener(GATE_EVENT, again);
    window.addEventListener(LOGOUT_EVENT, logout);
    document.addEventListener("visibilitychange", visibility);
    return () => {
      window.removeEventListener(GATE_EVENT, again);
      window.removeEventListener(LOGOUT_EVENT, logout);
      document.removeEventListener("visibilitychange", visibility);
    };
  }, []);

  const showCode = (code: string, record: UserRecord, adds: boolean) =>
    setView({ k: "code", code, user: record, adds });

  if (view.k === "code") {
    const save = () => {
      const failed = changeUsers((list) =>
        view.adds ? [...list, view.user] : list.map((u) => (u.id === view.user.id ? view.user : u)),
      );
      if (failed) return failed;
      setView({ k: "login" });
      logIn(view.user, false);
      return "";
    };
    return <CodePage code={view.code} onSaved={save} />;
  }
  if (view.k === "wipe") {
    return <WipePage onBack={() => setView({ k: "login" })} />;
  }
  // A list that cannot be read is not an empty one: no set-up, no skip, only the wipe page.
  if (usersDamaged()) return <DamagedPage onWipe={() => setView({ k: "wipe" })} />;
  if (users.length === 0) {
    if (skipFlag()) return <>{children}</>;
    return <SetupPage onCode={(code, record) => showCode(code, record, true)} />;
  }
  if (user) return <>{children}</>;
  if (view.k === "forgot") {
    return (
      <ForgotPage
        onCode={(code, record) => showCode(code, record, false)}
        onWipe={() => setView({ k: "wipe" })}
        onBack={() => setView({ k: "login" })}
      />
    );
  }
  return <LoginPage onForgot={() => setView({ k: "forgot" })} />;
}
