// The two settings sections of this module: the lock with its users, and the delete PIN.
import { useState } from "react";
import { useCurrentUser } from "../permissions";
import { useRecordSet } from "../records/shared";
import { useNavigate } from "../shell/context";
import { LOGOUT_ACTIVITY_EVENT, LOGOUT_EVENT } from "../shell/MoreScreen";
import { registerSettingsSection } from "../shell/settingsSections";
import { Button } from "../ui/Button";
import { Card } from "../ui/Card";
import { Field, TextInput } from "../ui/Field";
import {
  PIN_DAMAGED_PROOF,
  type PinProof,
  pinDamaged,
  pinStored,
  removePin,
  savePin,
} from "./deletePin";
import { activeAdmins, usersOf } from "./users";
import { setSkipFlag, usersSet } from "./usersSet";

export const LOCK_OFF_TEXT = "الحالة: القفل متوقف (أي حد يفتح الجهاز يشوف كل حاجة).";
export const PIN_DAMAGED_OPEN =
  "الرقم السري المتسجل تالف ومش مقروء. اختار رقم جديد مكانه، أو أوقفه.";
export const PIN_NOTE =
  "لما يتفعّل، أي حذف (عميل، فاتورة، صنف، حركة...) أو مسح بيانات البرنامج بيطلب الرقم السري. اكتبه هنا في البرنامج بس، ومتبعتوش لحد في أي شات. الرقم بيتحفظ مشفّر على الجهاز ده ومش في النسخ الاحتياطية.";
export const PIN_SECOND_NOTE =
  "الرقم ده بيحمي الحذف جوه البرنامج بس. النسخ الاحتياطية التلقائية اللي بتتعمل كل يوم برا البرنامج بتفضل موجودة.";

function logOutFromSettings(): void {
  window.dispatchEvent(new Event(LOGOUT_ACTIVITY_EVENT));
  setTimeout(() => window.dispatchEvent(new Event(LOGOUT_EVENT)), 60);
}

function LockSection() {
  const users = usersOf(useRecordSet(usersSet));
  const user = useCurrentUser();
  const navigate = useNavigate();
  return (
    <Card title="حماية البرنامج والمستخدمين">
      <div className="flex flex-col gap-3" data-testid="lock-section">
        {users.length === 0 ? (
          <>
            <p>{LOCK_OFF_TEXT}</p>
            <Button
              variant="primary"
              onClick={() => {
                setSkipFlag(false);
                location.reload();
              }}
            >
              تفعيل القفل وإنشاء حساب المدير
            </Button>
          </>
        ) : (
          <>
            <p>
              الحالة: القفل شغال · {users.length} مستخدم · داخل دلوقتي: {user?.name ?? "-"}
            </p>
            <div className="flex flex-wrap gap-2">
              <Button onClick={() => navigate("usr")}>المستخدمين والصلاحيات</Button>
              <Button onClick={() => navigate("act")}>سجل النشاط</Button>
              <Button onClick={logOutFromSettings}>تسجيل خروج</Button>
            </div>
          </>
        )}
      </div>
    </Card>
  );
}

function Secret({
  label,
  value,
  onChange,
  testId,
}: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  testId: string;
}) {
  return (
    <Field label={label}>
      {({ id }) => (
        <TextInput
          id={id}
          type="password"
          inputMode={testId === "pin-admin" ? undefined : "numeric"}
          autoComplete="off"
          data-testid={testId}
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Field>
  );
}

function PinSection() {
  const users = usersOf(useRecordSet(usersSet));
  const [, redraw] = useState(0);
  const [current, setCurrent] = useState("");
  const [adminPassword, setAdminPassword] = useState("");
  const [forgot, setForgot] = useState(false);
  const [pin, setPin] = useState("");
  const [again, setAgain] = useState("");
  const [message, setMessage] = useState("");
  const has = pinStored();
  const damaged = pinDamaged();
  const admins = activeAdmins(users).length > 0;
  const proof: PinProof = forgot ? { adminPassword } : { pin: current };
  const done = (result: { ok: boolean; message: string }) => {
    setMessage(result.message);
    if (!result.ok) return;
    setCurrent("");
    setAdminPassword("");
    setForgot(false);
    setPin("");
    setAgain("");
    redraw((n) => n + 1);
  };
  return (
    <Card title="رقم سري للحذف والمسح">
      <div className="flex flex-col gap-3" data-testid="pin-section">
        <p className="font-semibold">الحالة: {has ? "شغال" : "متوقف"}</p>
        <p className="text-sm leading-7 text-mute">{PIN_NOTE}</p>
        <p className="text-sm leading-7 text-mute">{PIN_SECOND_NOTE}</p>
        {damaged && (
          <p className="text-sm font-semibold text-red-700" data-testid="pin-damaged">
            {admins ? PIN_DAMAGED_PROOF : PIN_DAMAGED_OPEN}
          </p>
        )}
        {has &&
          !(damaged && !admins) &&
          (forgot ? (
            <Secret
              label="كلمة سر المدير"
              value={adminPassword}
              onChange={setAdminPassword}
              testId="pin-admin"
            />
          ) : (
            <Secret
              label="الرقم الحالي"
              value={current}
              onChange={setCurrent}
              testId="pin-current"
            />
          ))}
        {has && !forgot && admins && (
          <button
            type="button"
            className="self-start text-sm text-kv underline"
            onClick={() => setForgot(true)}
          >
            نسيت الرقم (بكلمة سر المدير)
          </button>
        )}
        <Secret
          label={has ? "رقم جديد (4 إلى 8 أرقام)" : "اختار رقم سري (4 إلى 8 أرقام)"}
          value={pin}
          onChange={setPin}
          testId="pin-new"
        />
        <Secret label="أكّد الرقم" value={again} onChange={setAgain} testId="pin-again" />
        <div className="flex flex-wrap gap-2">
          <Button variant="primary" onClick={() => done(savePin(proof, pin, again, users))}>
            {has ? "تغيير الرقم" : "تفعيل الرقم السري"}
          </Button>
          {has && <Button onClick={() => done(removePin(proof, users))}>إيقاف الرقم السري</Button>}
        </div>
        {message && (
          <p className="text-sm font-semibold" role="status" data-testid="pin-section-message">
            {message}
          </p>
        )}
      </div>
    </Card>
  );
}

registerSettingsSection({
  id: "lock",
  order: 70,
  title: "حماية البرنامج والمستخدمين",
  keywords: "باسورد كلمة سر قفل دخول يوزر مستخدم",
  Component: LockSection,
});
registerSettingsSection({
  id: "delete-pin",
  order: 80,
  title: "رقم سري للحذف والمسح",
  keywords: "باسورد كلمة سر حماية الحذف",
  Component: PinSection,
});
