// The "thm" screen: language, zoom, colours, dark mode, density, look and font, each
// applied to the running app as soon as it is chosen.
import { useState } from "react";
import { SCREEN_TABLE, registerScreen, screenComponent } from "../shell/screens";
import { rawGet, rawSet } from "../shell/storage";
import { Button, Callout, Card, Check, cn } from "../ui";
import { savePrefs, saveLanguage, saveZoom } from "./apply";
import {
  LANG_KEY,
  type Lang,
  ZOOM_KEY,
  readLanguage,
  readZoom,
  stepZoom,
  zoomPercent,
} from "./language";
import { FONT_CHOICES, GLOW_SEEN_KEY, LOOK_NAMES, showsGlowBanner, withPref } from "./looks";
import { BASE_THEME, PREFS_KEY, type Prefs, THEMES, readPrefs } from "./theme";
import { place, registerScreenPlaces } from "../search/screenSearch";

const LANG_NAMES: readonly [Lang, string][] = [
  ["ar", "العربية"],
  ["en", "الإنجليزية"],
];

function Choices<T extends string>({
  label,
  value,
  options,
  onPick,
}: {
  label: string;
  value: T;
  options: readonly (readonly [T, string])[];
  onPick: (value: T) => void;
}) {
  return (
    <div className="flex flex-col gap-2" role="group" aria-label={label}>
      <h3 className="font-semibold text-ink">{label}</h3>
      <div className="flex flex-wrap gap-2">
        {options.map(([key, name]) => (
          <Button
            key={key}
            size="sm"
            variant={key === value ? "primary" : "secondary"}
            aria-pressed={key === value}
            onClick={() => onPick(key)}
          >
            {name}
          </Button>
        ))}
      </div>
    </div>
  );
}

export function ZoomControl() {
  const [zoom, setZoom] = useState(() => readZoom(rawGet(ZOOM_KEY)));
  const set = (next: number) => {
    if (saveZoom(next)) setZoom(next);
  };
  return (
    <Card title="تكبير الشاشة">
      <div className="flex items-center gap-3">
        <Button size="sm" aria-label="تصغير" onClick={() => set(stepZoom(zoom, -0.1))}>
          −
        </Button>
        <span className="num min-w-16 text-center font-bold" data-testid="zoom-value">
          {zoomPercent(zoom)}
        </span>
        <Button size="sm" aria-label="تكبير" onClick={() => set(stepZoom(zoom, 0.1))}>
          +
        </Button>
        <Button size="sm" variant="ghost" onClick={() => set(1)}>
          الأصلي
        </Button>
      </div>
    </Card>
  );
}

function LanguageControl() {
  const [language, setLanguage] = useState(() => readLanguage(rawGet(LANG_KEY)));
  const set = (field: "app" | "doc", value: Lang) => {
    const next = { ...language, [field]: value };
    if (saveLanguage(next)) setLanguage(next);
  };
  return (
    <Card title="اللغة">
      <div className="flex flex-col gap-4">
        <Choices
          label="لغة الواجهة"
          value={language.app}
          options={LANG_NAMES}
          onPick={(v) => set("app", v)}
        />
        <Choices
          label="لغة المستندات"
          value={language.doc}
          options={LANG_NAMES}
          onPick={(v) => set("doc", v)}
        />
      </div>
    </Card>
  );
}

/** The dashboard's offer of the new look, until it is answered. */
export function GlowBanner() {
  const [shown, setShown] = useState(() =>
    showsGlowBanner(readPrefs(rawGet(PREFS_KEY)), rawGet(GLOW_SEEN_KEY)),
  );
  if (!shown) return null;
  const answer = (tryIt: boolean) => {
    rawSet(GLOW_SEEN_KEY, "1");
    if (tryIt) savePrefs(withPref(readPrefs(rawGet(PREFS_KEY)), "look", "glow"));
    setShown(false);
  };
  return (
    <Callout
      tone="ok"
      title="جرّب الشكل المشرق"
      actions={
        <>
          <Button size="sm" variant="primary" onClick={() => answer(true)}>
            جرّبه
          </Button>
          <Button size="sm" variant="ghost" onClick={() => answer(false)}>
            لا شكراً
          </Button>
        </>
      }
    />
  );
}

// The screens that cannot be hidden: settings, the dashboard, More, and this one, which is
// the way back.
const ALWAYS_SHOWN = new Set(["set", "dash", "more", "thm"]);

function HiddenFeatures({
  off,
  onChange,
}: {
  off: Prefs["off"];
  onChange: (off: Prefs["off"]) => void;
}) {
  const screens = SCREEN_TABLE.filter(
    (info) => !ALWAYS_SHOWN.has(info.id) && info.side !== "none" && screenComponent(info.id),
  );
  return (
    <Card title="إخفاء أقسام">
      <div className="grid gap-2 sm:grid-cols-3">
        {screens.map((info) => (
          <Check
            key={info.id}
            label={info.title}
            checked={off[info.id] === true}
            onChange={(event) => {
              const next: Record<string, boolean> = { ...off };
              if (event.target.checked) next[info.id] = true;
              else delete next[info.id];
              onChange(next);
            }}
          />
        ))}
      </div>
    </Card>
  );
}

function ThemeScreen() {
  const [prefs, setPrefs] = useState(() => readPrefs(rawGet(PREFS_KEY)));
  const set = <K extends keyof Prefs>(key: K, value: Prefs[K]) => {
    // Always from the stored record, so a change made elsewhere is not overwritten.
    const next = withPref(readPrefs(rawGet(PREFS_KEY)), key, value);
    if (savePrefs(next)) setPrefs(next);
  };
  return (
    <div className="flex flex-col gap-4" data-testid="theme-screen">
      <LanguageControl />
      <ZoomControl />
      <Card title="الألوان">
        <div className="flex flex-col gap-4">
          <div className="flex flex-wrap gap-2" role="group" aria-label="الموضوعات">
            {Object.entries(THEMES).map(([key, palette]) => (
              <button
                key={key}
                type="button"
                aria-pressed={prefs.theme === key}
                onClick={() => set("theme", key)}
                className={cn(
                  "flex items-center gap-2 rounded-xl border px-3 py-2",
                  prefs.theme === key ? "border-kv ring-2 ring-kv" : "border-line",
                )}
              >
                <span className="size-4 rounded-full" style={{ background: palette.g }} />
                <span className="size-4 rounded-full" style={{ background: palette.au }} />
                <span>{palette.name}</span>
              </button>
            ))}
          </div>
          <div className="flex flex-wrap items-center gap-4">
            <label className="flex items-center gap-2">
              <span>اللون الأساسي</span>
              <input
                type="color"
                data-testid="custom-main"
                value={prefs.cc || THEMES[BASE_THEME]!.g}
                onChange={(event) => {
                  const next = withPref(
                    withPref(readPrefs(rawGet(PREFS_KEY)), "theme", "custom"),
                    "cc",
                    event.target.value,
                  );
                  if (savePrefs(next)) setPrefs(next);
                }}
              />
            </label>
            <label className="flex items-center gap-2">
              <span>لون التمييز</span>
              <input
                type="color"
                data-testid="custom-accent"
                value={prefs.ca || THEMES[BASE_THEME]!.au}
                onChange={(event) => set("ca", event.target.value)}
              />
            </label>
          </div>
        </div>
      </Card>
      <Card title="الشكل">
        <div className="flex flex-col gap-4">
          <Choices
            label="الوضع الليلي"
            value={prefs.dark}
            options={[
              ["light", "فاتح"],
              ["dark", "داكن"],
              ["auto", "تلقائي (حسب الجهاز)"],
            ]}
            onPick={(v) => set("dark", v)}
          />
          <Choices
            label="الكثافة"
            value={prefs.dens}
            options={[
              ["normal", "عادية"],
              ["compact", "مضغوطة"],
            ]}
            onPick={(v) => set("dens", v)}
          />
          <Choices
            label="الشكل"
            value={prefs.look}
            options={Object.entries(LOOK_NAMES)}
            onPick={(v) => set("look", v)}
          />
          <Choices
            label="الخط"
            value={prefs.fnt ?? "s"}
            options={FONT_CHOICES.map((f) => [f.key, f.name] as const)}
            onPick={(v) => set("fnt", v)}
          />
        </div>
      </Card>
      <HiddenFeatures off={prefs.off} onChange={(off) => set("off", off)} />
    </div>
  );
}

registerScreen("thm", ThemeScreen);
registerScreenPlaces("thm", {
  keywords: "ألوان شكل ثيم موضوعات خط",
  rows: [
    place("تكبير الشاشة", "زوم حجم الخط تكبير تصغير", "thm", "تكبير الشاشة", "الموضوعات"),
    place("الوضع الليلي", "داكن غامق ليل dark", "thm", "الوضع الليلي", "الموضوعات"),
    place("لغة البرنامج", "لغة انجليزي english عربي", "thm", "اللغة", "الموضوعات"),
    place("ألوان البرنامج", "لون ألوان ثيم شكل", "thm", "الألوان", "الموضوعات"),
  ],
});
