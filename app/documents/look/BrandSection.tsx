// Settings section "هوية وبيانات النسخة": the name, logo and contact lines every printout of
// this copy carries. Contact lines save on their own a moment after the last key.
import { useEffect, useRef, useState } from "react";
import { FlashLine } from "../../accounts/FlashLine";
import { useFlash } from "../../accounts/useFlash";
import { type BrandRecord, brandRecord, saveBrandRecord, useIdentity } from "../../core/brand";
import { registerSettingsSection } from "../../core/shell/settingsSections";
import { Button } from "../../core/ui/Button";
import { Card } from "../../core/ui/Card";
import { Field, TextInput } from "../../core/ui/Field";
import { LOGO_DONE, prepareLogo } from "./logo";

export const BRAND_SAVE_DELAY_MS = 400;
const RELOAD_MS = 400;
export const NO_ROOM_TEXT = "مفيش مساحة كفاية";

type ContactKey = "ph" | "ad" | "tx" | "nt";

const FIELDS: readonly { key: ContactKey; label: string; ltr?: boolean; max: number }[] = [
  { key: "ph", label: "رقم الموبايل", ltr: true, max: 40 },
  { key: "ad", label: "العنوان", max: 120 },
  { key: "tx", label: "الرقم الضريبي / السجل التجاري", ltr: true, max: 40 },
  { key: "nt", label: "ملاحظة أسفل المطبوعات (اختياري)", max: 160 },
];

type Contact = Pick<BrandRecord, ContactKey>;

/** Writes a change over the record as stored now, so nothing saved elsewhere is lost. */
function saveOver(change: Partial<BrandRecord>): boolean {
  return saveBrandRecord({ ...brandRecord(), ...change });
}

function reloadSoon(): void {
  window.setTimeout(() => window.location.reload(), RELOAD_MS);
}

export function BrandSection() {
  const identity = useIdentity();
  const [contact, setContact] = useState<Contact>(() => {
    const { ph, ad, tx, nt } = brandRecord();
    return { ph, ad, tx, nt };
  });
  const [name, setName] = useState("");
  const [flash, show] = useFlash();
  const pending = useRef<{ timer: ReturnType<typeof setTimeout>; save: () => void } | null>(null);
  const file = useRef<HTMLInputElement>(null);

  // Leaving the screen before the pause is over still keeps what was typed.
  useEffect(
    () => () => {
      const waiting = pending.current;
      if (!waiting) return;
      clearTimeout(waiting.timer);
      waiting.save();
    },
    [],
  );

  const type = (key: ContactKey, text: string) => {
    const next = { ...contact, [key]: text };
    setContact(next);
    if (pending.current) clearTimeout(pending.current.timer);
    const save = () => {
      pending.current = null;
      if (!saveOver(trimmed(next))) show(NO_ROOM_TEXT, "error");
    };
    pending.current = { timer: setTimeout(save, BRAND_SAVE_DELAY_MS), save };
  };

  const saveContact = () => {
    if (pending.current) clearTimeout(pending.current.timer);
    pending.current = null;
    if (!saveOver(trimmed(contact))) return show(NO_ROOM_TEXT, "error");
    show("تم حفظ بيانات التواصل");
    reloadSoon();
  };

  const saveName = () => {
    const n = name.trim().slice(0, 40);
    if (!n) return;
    if (!saveOver({ n })) return show(NO_ROOM_TEXT, "error");
    show("تم تغيير اسم النسخة");
    reloadSoon();
  };

  const chooseLogo = async (chosen: File | undefined) => {
    if (!chosen) return;
    const result = await prepareLogo(chosen);
    if ("error" in result) return show(result.error, "error");
    if (!saveOver({ logo: result.logo })) return show(NO_ROOM_TEXT, "error");
    show(LOGO_DONE);
    reloadSoon();
  };

  const removeLogo = () => {
    if (!saveOver({ logo: "" })) return show(NO_ROOM_TEXT, "error");
    window.location.reload();
  };

  return (
    <Card
      title="هوية وبيانات النسخة"
      hint="الاسم واللوجو والبيانات دي بتتطبع على الفواتير والكشوف والتقارير."
    >
      <div className="flex flex-col gap-5" data-testid="brand-section">
        <div className="flex items-center gap-4 rounded-xl border border-line bg-page px-4 py-3">
          {identity.logo ? (
            <img
              src={identity.logo}
              alt=""
              className="h-14 max-w-36 rounded-md bg-white object-contain p-1"
              data-testid="brand-logo"
            />
          ) : (
            <span className="grid size-14 place-items-center rounded-md border border-dashed border-line text-xs text-mute">
              لوجو
            </span>
          )}
          <p className="min-w-0 text-ink" data-testid="brand-name">
            {"هوية النسخة: "}
            <b data-nolang="">{identity.displayName}</b>
          </p>
        </div>
        <form
          className="flex flex-wrap items-end gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            saveName();
          }}
        >
          <Field label="اسم النسخة" className="min-w-56 flex-1">
            {({ id }) => (
              <TextInput
                id={id}
                maxLength={40}
                value={name}
                placeholder={identity.displayName}
                data-testid="brand-name-input"
                onChange={(e) => setName(e.target.value)}
              />
            )}
          </Field>
          <Button type="submit" disabled={!name.trim()}>
            حفظ الاسم
          </Button>
        </form>
        <div className="flex flex-wrap gap-2">
          <input
            ref={file}
            type="file"
            accept="image/*"
            className="hidden"
            data-testid="brand-logo-file"
            onChange={(e) => {
              void chooseLogo(e.target.files?.[0]);
              e.target.value = "";
            }}
          />
          <Button onClick={() => file.current?.click()}>اختيار لوجو</Button>
          {identity.logo && <Button onClick={removeLogo}>شيل اللوجو</Button>}
        </div>
        <form
          className="grid gap-3 sm:grid-cols-2"
          onSubmit={(event) => {
            event.preventDefault();
            saveContact();
          }}
        >
          {FIELDS.map((field) => (
            <Field
              key={field.key}
              label={field.label}
              className={field.key === "nt" ? "sm:col-span-2" : undefined}
            >
              {({ id }) => (
                <TextInput
                  id={id}
                  dir={field.ltr ? "ltr" : undefined}
                  className={field.ltr ? "text-right" : undefined}
                  maxLength={field.max}
                  value={contact[field.key]}
                  onChange={(e) => type(field.key, e.target.value)}
                />
              )}
            </Field>
          ))}
          {identity.companyLine && (
            <p className="rounded-lg bg-page px-3 py-2 text-sm text-mute sm:col-span-2">
              سطر البيانات: <span className="text-ink">{identity.companyLine}</span>
            </p>
          )}
          <div className="sm:col-span-2">
            <Button type="submit" variant="primary">
              حفظ بيانات التواصل
            </Button>
          </div>
        </form>
        <FlashLine flash={flash} />
      </div>
    </Card>
  );
}

function trimmed(contact: Contact): Contact {
  return {
    ph: contact.ph.trim(),
    ad: contact.ad.trim(),
    tx: contact.tx.trim(),
    nt: contact.nt.trim(),
  };
}

registerSettingsSection({
  id: "brand",
  order: 45,
  wide: true,
  title: "هوية وبيانات النسخة",
  keywords: "شعار لوجو هوية اسم النشاط قالب الفاتورة طباعة",
  Component: BrandSection,
});
