// The settings section of item sections: the user's own sections (or the general ones until
// the first edit), ready-made sections by kind of business, and the drug-name suggestion
// switch. Every edit saves the whole list. The drug catalogue is not part of every build;
// without it the switch stays off and says so.
import { useEffect, useState } from "react";
import { registerSettingsSection } from "../core/shell/settingsSections";
import { rawDel, rawSet } from "../core/store";
import { Button, Card, Check, Select, TextArea, TextInput, toast } from "../core/ui";
import { DRUGS_KEY, DRUGS_MISSING, drugsEnabled, drugsShipped } from "./drugs";
import {
  BASE_RESTORED,
  type Section,
  clearUserSections,
  editorSections,
  groupAddedText,
  itemsFromLines,
  mergeSections,
  newSection,
  saveUserSections,
  useUserSections,
} from "./sections";
import { ACTIVITY_GROUPS } from "./sectionsData";

function SectionRow({
  section,
  onChange,
  onRemove,
}: {
  section: Section;
  onChange: (next: Section) => void;
  onRemove: () => void;
}) {
  // The typed text stays as typed (an empty last line while adding one); the list keeps the
  // non-empty lines.
  const [lines, setLines] = useState(() => section.items.join("\n"));
  return (
    <li className="flex flex-col gap-2 py-3" data-testid="secx-row">
      <div className="flex flex-wrap items-center gap-2">
        <TextInput
          className="max-w-56"
          aria-label="اسم القسم"
          data-testid="secx-name"
          value={section.name}
          onChange={(e) => onChange({ ...section, name: e.target.value })}
        />
        <TextInput
          className="max-w-28"
          aria-label="الوحدة"
          value={section.unit}
          onChange={(e) => onChange({ ...section, unit: e.target.value })}
        />
        <Button size="sm" variant="ghost" onClick={onRemove}>
          مسح القسم
        </Button>
      </div>
      <TextArea
        aria-label="الأصناف (صنف في كل سطر)"
        data-testid="secx-items"
        value={lines}
        onChange={(e) => {
          setLines(e.target.value);
          onChange({ ...section, items: itemsFromLines(e.target.value) });
        }}
      />
    </li>
  );
}

function DrugSwitch() {
  const [shipped, setShipped] = useState<boolean | null>(null);
  const [on, setOn] = useState(() => drugsEnabled());
  useEffect(() => {
    let live = true;
    void drugsShipped().then((yes) => live && setShipped(yes));
    return () => {
      live = false;
    };
  }, []);
  const toggle = (next: boolean) => {
    // Storage refused: the switch keeps its old state.
    if (next && !rawSet(DRUGS_KEY, "1")) return;
    if (!next) rawDel(DRUGS_KEY);
    setOn(next);
  };
  return (
    <div className="mt-4 border-t border-line pt-3">
      <Check
        label="اقتراح أسماء الأدوية وأنت بتكتب اسم الصنف"
        data-testid="drugs-switch"
        checked={shipped === true && on}
        disabled={shipped !== true}
        onChange={(event) => toggle(event.target.checked)}
      />
      {shipped === false && (
        <p className="mt-2 text-sm text-mute" data-testid="drugs-missing">
          {DRUGS_MISSING}
        </p>
      )}
    </div>
  );
}

function SectionsSetting() {
  const user = useUserSections();
  const shown = editorSections(user);
  const [group, setGroup] = useState("");
  const save = (list: readonly Section[]) => toast(saveUserSections(list));
  const change = (id: string, next: Section) =>
    save(shown.map((section) => (section.id === id ? next : section)));
  const addGroup = () => {
    const chosen = ACTIVITY_GROUPS.find((g) => g.k === group);
    if (!chosen) return;
    const err = saveUserSections(mergeSections(shown, chosen.secs));
    toast(err || groupAddedText(chosen.n));
  };
  return (
    <Card title="أقسام الأصناف (حسب النشاط)">
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" onClick={() => save([newSection(), ...shown])}>
          + قسم جديد
        </Button>
        <Select
          className="max-w-64"
          aria-label="ابدأ من نشاط جاهز…"
          data-testid="secx-group"
          value={group}
          onChange={(e) => setGroup(e.target.value)}
        >
          <option value="">ابدأ من نشاط جاهز…</option>
          {ACTIVITY_GROUPS.map((g) => (
            <option key={g.k} value={g.k}>
              {g.n}
            </option>
          ))}
        </Select>
        <Button size="sm" disabled={!group} onClick={addGroup}>
          إضافة الأقسام
        </Button>
        {user.length > 0 && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => {
              clearUserSections();
              toast(BASE_RESTORED);
            }}
          >
            رجوع للأقسام العامة
          </Button>
        )}
      </div>
      <ul className="mt-2 divide-y divide-line">
        {shown.map((section) => (
          <SectionRow
            key={section.id}
            section={section}
            onChange={(next) => change(section.id, next)}
            onRemove={() => save(shown.filter((s) => s.id !== section.id))}
          />
        ))}
      </ul>
      <DrugSwitch />
    </Card>
  );
}

registerSettingsSection({
  id: "item-sections",
  order: 60,
  wide: true,
  title: "أقسام الأصناف (حسب النشاط)",
  keywords: "نشاط صيدلية أدوية أقسام",
  Component: SectionsSetting,
});
