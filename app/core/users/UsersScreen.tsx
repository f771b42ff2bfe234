// The users screen: administrators add staff with a role template, change permissions and
// passwords, stop or delete accounts.
import { useState } from "react";
import { log } from "../activity/log";
import { PERMISSION_KEYS, useCurrentUser } from "../permissions";
import { useRecordSet } from "../records/shared";
import { registerScreen } from "../shell/screens";
import { Button } from "../ui/Button";
import { Card } from "../ui/Card";
import { Check, Field, Select, TextField } from "../ui/Field";
import {
  PERMISSION_LABELS,
  ROLE_TEMPLATES,
  type UserRecord,
  mayDeleteUser,
  newStaff,
  staffError,
  usersOf,
  withPassword,
} from "./users";
import {
  LINK_NO_CONFIG,
  LINK_WAIT,
  googleAvailable,
  googleClient,
  linked,
  signedInEmail,
  unlinked,
} from "./google";
import { changeUsers, usersSet } from "./usersSet";
import { registerScreenPlaces } from "../search/screenSearch";

export const USERS_NOTE =
  "دوس على موظف تعدل صلاحياته أو توقفه. وعند إضافة موظف جديد اختار نوع الوظيفة (كاشير، محاسب...) والصلاحيات الجاهزة بتتحدد لوحدها.";
export const USERS_CLOSING_NOTE =
  "المستخدمين والصلاحيات بتتنسخ مع النسخة الاحتياطية والمزامنة، فنفس الموظفين بيشتغلوا على أي جهاز. بعد ما تضيف موظف، اعمل مزامنة أو انسخ النسخة الاحتياطية للجهاز التاني.";
export const STAFF_NEVER =
  "ممنوع على الموظف دايما: الإعدادات، المستخدمين، سجل النشاط، النسخة الاحتياطية، المزامنة، والاستيراد.";
export const SAVED = "تم الحفظ";

function PermissionBoxes({
  perms,
  onToggle,
}: {
  perms: readonly string[];
  onToggle: (key: string, on: boolean) => void;
}) {
  return (
    <div className="grid gap-2 sm:grid-cols-2" data-testid="perm-boxes">
      {PERMISSION_KEYS.map((key) => (
        <Check
          key={key}
          label={PERMISSION_LABELS[key]}
          checked={perms.includes(key)}
          onChange={(event) => onToggle(key, event.target.checked)}
        />
      ))}
    </div>
  );
}

function NewStaff({ onAdded }: { onAdded: (user: UserRecord) => void }) {
  const [name, setName] = useState("");
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [template, setTemplate] = useState("cashier");
  const [perms, setPerms] = useState<readonly string[]>(["pos"]);
  const [problem, setProblem] = useState("");
  const save = () => {
    const refused = staffError(usersOf(usersSet.get()), username, password);
    if (refused) return setProblem(refused);
    const user = newStaff(name, username, password, perms);
    const failed = changeUsers((list) => [...list, user]);
    if (failed) return setProblem(failed);
    log("إضافة موظف: " + user.name);
    onAdded(user);
  };
  return (
    <Card title="موظف جديد">
      <div className="flex flex-col gap-3" data-testid="new-staff">
        <TextField label="اسم الموظف" value={name} onChange={setName} testId="staff-name" />
        <TextField label="اليوزر" value={username} onChange={setUsername} testId="staff-user" />
        <TextField
          label="الباسورد"
          value={password}
          onChange={setPassword}
          secret
          testId="staff-pass"
        />
        <Field label="نوع الوظيفة (بيحدد الصلاحيات الجاهزة)">
          {({ id }) => (
            <Select
              id={id}
              data-testid="staff-role"
              value={template}
              onChange={(event) => {
                setTemplate(event.target.value);
                const chosen = ROLE_TEMPLATES.find((t) => t.key === event.target.value);
                setPerms(chosen ? [...chosen.perms] : []);
              }}
            >
              {ROLE_TEMPLATES.map((t) => (
                <option key={t.key} value={t.key}>
                  {t.name}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <PermissionBoxes
          perms={perms}
          onToggle={(key, on) => {
            setTemplate("custom");
            setPerms((list) => (on ? [...list, key] : list.filter((k) => k !== key)));
          }}
        />
        {problem && (
          <p className="text-sm font-semibold text-red-700" role="alert">
            {problem}
          </p>
        )}
        <Button variant="primary" onClick={save}>
          حفظ الموظف
        </Button>
      </div>
    </Card>
  );
}

function SelectedUser({
  user,
  users,
  onGone,
  onMessage,
}: {
  user: UserRecord;
  users: readonly UserRecord[];
  onGone: () => void;
  onMessage: (text: string) => void;
}) {
  const current = useCurrentUser();
  const [password, setPassword] = useState("");
  const [asking, setAsking] = useState(false);
  const change = (next: (u: UserRecord) => UserRecord, sentence: string) => {
    const failed = changeUsers((list) => list.map((u) => (u.id === user.id ? next(u) : u)));
    if (failed) return onMessage(failed);
    log(sentence);
    onMessage(SAVED);
  };
  const staff = user.role !== "admin";
  return (
    <Card
      title={user.name}
      userTitle
      hint={<span data-nolang="">{user.u}</span>}
      className="flex flex-col gap-4"
    >
      <div className="flex flex-col gap-4" data-testid="user-editor">
        {staff ? (
          <>
            <PermissionBoxes
              perms={user.perms}
              onToggle={(key, on) =>
                change(
                  (u) => ({
                    ...u,
                    perms: PERMISSION_KEYS.filter((k) => (k === key ? on : u.perms.includes(k))),
                  }),
                  "تعديل صلاحيات: " + user.name,
                )
              }
            />
            <p className="text-sm text-mute">{STAFF_NEVER}</p>
          </>
        ) : (
          <p className="text-sm">المدير عنده كل الصلاحيات.</p>
        )}
        <TextField
          label="باسورد جديد (اتركه فاضي لو مش هتغيره)"
          value={password}
          onChange={setPassword}
          secret
        />
        <div className="flex flex-wrap gap-2">
          <Button
            disabled={password.length < 4}
            onClick={() => {
              change((u) => withPassword(u, password), "تغيير باسورد: " + user.name);
              setPassword("");
            }}
          >
            تغيير الباسورد
          </Button>
          {staff &&
            (user.off ? (
              <Button
                onClick={() =>
                  change(({ off: _off, ...rest }) => rest, "إعادة تفعيل: " + user.name)
                }
              >
                إعادة تفعيل الحساب
              </Button>
            ) : (
              <Button onClick={() => change((u) => ({ ...u, off: true }), "إيقاف: " + user.name)}>
                إيقاف الحساب (من غير مسح)
              </Button>
            ))}
          {mayDeleteUser(users, user, current?.id) && (
            <Button variant="danger" onClick={() => setAsking(true)}>
              حذف المستخدم
            </Button>
          )}
        </div>
        {asking && (
          <div className="flex flex-wrap items-center gap-2 rounded-xl border border-red-300 bg-red-50 p-3">
            <span>متأكد؟ سجله في النشاط هيفضل موجود.</span>
            <Button
              variant="danger"
              size="sm"
              onClick={() => {
                const failed = changeUsers((list) => list.filter((u) => u.id !== user.id));
                if (failed) return onMessage(failed);
                log("حذف مستخدم: " + user.name);
                onMessage(SAVED);
                onGone();
              }}
            >
              أيوه احذف
            </Button>
            <Button size="sm" onClick={() => setAsking(false)}>
              لا
            </Button>
          </div>
        )}
      </div>
    </Card>
  );
}

function GoogleLink({ admin }: { admin: UserRecord }) {
  const [message, setMessage] = useState("");
  const [busy, setBusy] = useState(false);
  const link = async () => {
    const client = googleClient();
    if (!client) return setMessage(LINK_NO_CONFIG);
    setBusy(true);
    setMessage(LINK_WAIT);
    const signed = await signedInEmail(client);
    setBusy(false);
    if ("error" in signed) return setMessage(signed.error);
    const next = linked(admin, signed.email);
    const failed = changeUsers((list) => list.map((u) => (u.id === admin.id ? next : u)));
    if (failed) return setMessage(failed);
    log("ربط جوجل للاسترجاع");
    setMessage("اتربط: " + (next.gm ?? ""));
  };
  const unlink = () => {
    const failed = changeUsers((list) => list.map((u) => (u.id === admin.id ? unlinked(u) : u)));
    if (failed) return setMessage(failed);
    log("فك ربط جوجل للاسترجاع");
    setMessage("اتفك الربط.");
  };
  return (
    <Card title="استرجاع الباسورد بجوجل">
      <div className="flex flex-col gap-3">
        <p className="text-sm leading-7 text-mute">
          لو نسيت الباسورد، تقدر ترجعه بتسجيل الدخول بنفس حساب جوجل المربوط هنا. الحساب بيتخزن مشفر
          ومش بيتعرض.
        </p>
        <p>{admin.gm ? "الحساب المربوط: " + admin.gm : "مفيش حساب جوجل مربوط لسه."}</p>
        <div className="flex flex-wrap gap-2">
          <Button disabled={busy} onClick={() => void link()}>
            {admin.g ? "غيّر حساب جوجل" : "اربط حساب جوجل"}
          </Button>
          {admin.g && <Button onClick={unlink}>فك الربط</Button>}
        </div>
        {message && <p className="text-sm font-semibold">{message}</p>}
      </div>
    </Card>
  );
}

export function UsersScreen() {
  const users = usersOf(useRecordSet(usersSet));
  const [selected, setSelected] = useState("");
  const [adding, setAdding] = useState(false);
  const [message, setMessage] = useState("");
  const chosen = users.find((u) => u.id === selected);
  const me = useCurrentUser();
  const myRecord = users.find((u) => u.id === me?.id && u.role === "admin");
  return (
    <div className="flex flex-col gap-4" data-testid="users-screen">
      <Card
        title="المستخدمين والصلاحيات"
        hint={USERS_NOTE}
        actions={
          <Button variant="primary" size="sm" onClick={() => setAdding(true)}>
            + إضافة موظف
          </Button>
        }
      >
        <ul className="flex flex-col gap-2" data-testid="user-list">
          {users.map((user) => (
            <li key={user.id}>
              <button
                type="button"
                data-testid="user-row"
                onClick={() => {
                  setSelected(user.id);
                  setAdding(false);
                  setMessage("");
                }}
                className="flex w-full flex-wrap items-center gap-3 rounded-xl border border-line px-4 py-2 text-start hover:border-kv/40"
              >
                <span className="font-semibold" data-nolang="">
                  {user.name}
                </span>
                <span className="text-mute" dir="ltr" data-nolang="">
                  {user.u}
                </span>
                <span className="text-sm">{user.role === "admin" ? "مدير" : "موظف"}</span>
                {user.off && <span className="text-sm font-semibold text-red-700">موقوف</span>}
              </button>
            </li>
          ))}
        </ul>
        {message && (
          <p className="mt-3 text-sm font-semibold text-kv" data-testid="users-message">
            {message}
          </p>
        )}
        <p className="mt-4 text-sm text-mute">{USERS_CLOSING_NOTE}</p>
      </Card>
      {adding && (
        <NewStaff
          onAdded={(user) => {
            setAdding(false);
            setSelected(user.id);
            setMessage("تمت إضافة " + user.name);
          }}
        />
      )}
      {myRecord && googleAvailable() && <GoogleLink admin={myRecord} />}
      {chosen && !adding && (
        <SelectedUser
          key={chosen.id}
          user={chosen}
          users={users}
          onGone={() => setSelected("")}
          onMessage={setMessage}
        />
      )}
    </div>
  );
}

registerScreen("usr", UsersScreen);
registerScreenPlaces("usr", { keywords: "مستخدمين مستخدم صلاحيات موظف يوزر باسورد" });
