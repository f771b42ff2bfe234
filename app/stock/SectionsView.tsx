// The sections view of the stock screen: the catalogue's sections and those written on items,
// one section's items in stock and its catalogue names, and adding ready-made sections to the
// user's own list. The drug section lists the drug catalogue when it is switched on.
import { useEffect, useMemo, useState } from "react";
import { Button, Card, TextInput, toast } from "../core/ui";
import { compareNames } from "../core/values";
import {
  DRUGS_FAILED,
  DRUG_PAGE,
  type PreparedCatalogue,
  drugLetters,
  drugSectionRows,
  drugsEnabled,
  loadDrugs,
} from "./drugs";
import { firstLetter } from "./lists";
import {
  ALL_PRESENT,
  DRUG_SECTION,
  type Section,
  catalogue,
  editorSections,
  itemsAddedText,
  mergeSections,
  readySections,
  saveUserSections,
  sectionAddedText,
  useUserSections,
} from "./sections";
import { ACTIVITY_GROUPS } from "./sectionsData";
import { addSectionItems } from "./stockPostings";
import { LetterBar, Qty, useStock } from "./stockParts";
import { itemBalance } from "./items";

/** Adds sections to the user's list; the message to show. */
function addToMine(mine: readonly Section[], sections: readonly Section[]): string {
  const err = saveUserSections(mergeSections(mine, sections));
  return err || sectionAddedText(sections.map((s) => s.name));
}

function DrugSectionList() {
  const [cat, setCat] = useState<PreparedCatalogue | null | undefined>(undefined);
  const [letter, setLetter] = useState("");
  const [query, setQuery] = useState("");
  const [shown, setShown] = useState(DRUG_PAGE);
  useEffect(() => {
    let live = true;
    void loadDrugs().then((loaded) => live && setCat(loaded));
    return () => {
      live = false;
    };
  }, []);
  const rows = useMemo(
    () => (cat ? drugSectionRows(cat, letter, query) : []),
    [cat, letter, query],
  );
  if (cat === undefined) return <p className="text-sm text-mute">جاري التحميل…</p>;
  if (cat === null) return <p className="text-sm text-red-700">{DRUGS_FAILED}</p>;
  return (
    <div data-testid="drug-section">
      <div className="mb-2 flex flex-wrap gap-1">
        {drugLetters(cat).map((l) => (
          <Button
            key={l}
            size="sm"
            variant={letter === l ? "primary" : "ghost"}
            onClick={() => {
              setLetter(letter === l ? "" : l);
              setShown(DRUG_PAGE);
            }}
          >
            {l}
          </Button>
        ))}
      </div>
      <TextInput
        placeholder="بحث في الأدوية"
        value={query}
        onChange={(e) => {
          setQuery(e.target.value);
          setShown(DRUG_PAGE);
        }}
      />
      <ul className="mt-2 divide-y divide-line text-sm">
        {rows.slice(0, shown).map((row, i) => (
          <li key={row.name + i} className="py-1">
            <span className="font-semibold" dir="ltr">
              {row.name}
            </span>
            <span className="ms-2 text-mute">{row.info}</span>
          </li>
        ))}
      </ul>
      {rows.length > shown && (
        <Button size="sm" className="mt-2" onClick={() => setShown((n) => n + DRUG_PAGE)}>
          {`عرض المزيد (باقي ${rows.length - shown})`}
        </Button>
      )}
    </div>
  );
}

function OneSection({
  name,
  sections,
  mine,
  onBack,
  onItem,
}: {
  name: string;
  sections: readonly Section[];
  mine: readonly Section[];
  onBack: () => void;
  onItem: (itemId: string) => void;
}) {
  const { items } = useStock();
  const section = sections.find((s) => s.name === name);
  const inStock = items
    .filter((item) => (item.sec ?? "") === name)
    .sort((a, b) => compareNames(a.name, b.name));
  const have = new Set(items.map((i) => i.name.trim()));
  const isMine = mine.some((s) => s.name === name || s.id === section?.id);
  return (
    <Card
      title={name}
      userTitle={name !== DRUG_SECTION.name}
      hint={section ? `${section.items.length} اسم في القسم · الوحدة ${section.unit}` : undefined}
      actions={
        <Button size="sm" variant="ghost" onClick={onBack}>
          كل الأقسام
        </Button>
      }
    >
      <div data-testid="section-view">
        {name === DRUG_SECTION.name ? (
          <DrugSectionList />
        ) : (
          <>
            <div className="mb-3 flex flex-wrap gap-2">
              {section && section.items.length > 0 && (
                <Button
                  data-testid="sec-add-all"
                  onClick={() => {
                    const { n, err } = addSectionItems(section);
                    toast(err || (n ? itemsAddedText(n, section.name) : ALL_PRESENT));
                  }}
                >
                  {`إضافة كل أصناف قسم ${section.name} (${section.items.length}) للمخزون`}
                </Button>
              )}
              {section && !isMine && (
                <Button data-testid="sec-mine" onClick={() => toast(addToMine(mine, [section]))}>
                  إضافة القسم ده لأقسامي
                </Button>
              )}
            </div>
            <h3 className="font-bold">{`في المخزن (${inStock.length})`}</h3>
            <ul className="mb-3 divide-y divide-line">
              {inStock.map((item) => (
                <li key={item.id}>
                  <button
                    type="button"
                    className="flex w-full justify-between px-2 py-1.5 text-start hover:bg-kv-l/40"
                    onClick={() => onItem(item.id)}
                  >
                    <span data-nolang="">{item.name}</span>
                    <span>
                      <Qty value={itemBalance(item)} />{" "}
                      <span className="text-sm text-mute" data-nolang="">
                        {item.unit}
                      </span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
            {section && (
              <>
                <h3 className="font-bold">أسماء القسم</h3>
                <p className="mt-1 text-sm leading-7">
                  {section.items.map((n, i) => (
                    <span key={n} className={have.has(n) ? "text-mute" : ""} data-nolang="">
                      {i ? "، " : ""}
                      {n}
                    </span>
                  ))}
                </p>
              </>
            )}
          </>
        )}
      </div>
    </Card>
  );
}

export function SectionsView({
  open,
  setOpen,
  onItem,
}: {
  open: string;
  setOpen: (name: string) => void;
  onItem: (itemId: string) => void;
}) {
  const { items } = useStock();
  const user = useUserSections();
  const mine = editorSections(user);
  const sections = useMemo(() => catalogue(user), [user]);
  const [letter, setLetter] = useState("");
  const names = useMemo(() => {
    const all = new Set(sections.map((s) => s.name));
    for (const item of items) if (item.sec) all.add(item.sec);
    return [...all].sort(compareNames);
  }, [sections, items]);
  if (open) {
    return (
      <OneSection
        name={open}
        sections={sections}
        mine={mine}
        onBack={() => setOpen("")}
        onItem={onItem}
      />
    );
  }
  const count = (name: string) => items.filter((i) => i.sec === name).length;
  const shown = letter ? names.filter((n) => firstLetter(n) === letter) : names;
  const rst = ACTIVITY_GROUPS.find((g) => g.k === "rst")!;
  return (
    <Card title="الأقسام" hint={`${names.length} قسم`}>
      <div className="mb-3 flex flex-wrap gap-2">
        <Button size="sm" onClick={() => toast(addToMine(mine, rst.secs))}>
          {`إضافة أقسام ${rst.n} لأقسامي`}
        </Button>
        <Button size="sm" onClick={() => toast(addToMine(mine, readySections()))}>
          إضافة كل الأقسام الجاهزة (مع الصيدلية) لأقسامي
        </Button>
      </div>
      <LetterBar names={names} value={letter} onChange={setLetter} />
      <div className="flex flex-wrap gap-2" data-testid="section-list">
        {shown.map((name) => (
          <Button key={name} size="sm" variant="secondary" onClick={() => setOpen(name)}>
            <span data-nolang="">{name}</span> ({count(name)})
          </Button>
        ))}
        {drugsEnabled() && (
          <Button size="sm" variant="secondary" onClick={() => setOpen(DRUG_SECTION.name)}>
            {DRUG_SECTION.name}
          </Button>
        )}
      </div>
    </Card>
  );
}
