// The stock hub "inv" (and its warehouses screen "wh"): overview, items with their moves,
// warehouses with transfers, branches and sections, the movement report, the count with the
// purchase suggestion, and barcode labels. The quick search opens an item, a section or a
// warehouse here through the window event "kv-open".
import { useEffect, useState } from "react";
import { registerScreen } from "../core/shell/screens";
import { Button } from "../core/ui";
import { ItemView } from "./ItemView";
import { ItemsHome } from "./ItemsTab";
import { LabelsTab } from "./LabelsTab";
import { CountTab, MovesTab, OverviewTab } from "./StockReports";
import { useStock } from "./stockParts";
import { WarehousesTab } from "./WarehousesTab";
import { place, registerScreenPlaces } from "../core/search/screenSearch";

const TABS = [
  ["ov", "نظرة عامة"],
  ["items", "الأصناف"],
  ["wh", "المخازن والأقسام"],
  ["moves", "الحركات"],
  ["labels", "الأسعار والباركود"],
  ["count", "جرد واقتراح شراء"],
] as const;
type Tab = (typeof TABS)[number][0];

/** What the quick search asks the stock screens to open. */
export type OpenRequest =
  | { readonly t: "item"; readonly id: string }
  | { readonly t: "sec"; readonly n: string }
  | { readonly t: "wh"; readonly id: string };

export const OPEN_EVENT = "kv-open";

function openRequest(event: Event): OpenRequest | null {
  const detail = (event as CustomEvent<unknown>).detail as Record<string, unknown> | null;
  if (!detail || typeof detail !== "object") return null;
  if (detail.t === "item" && typeof detail.id === "string") return { t: "item", id: detail.id };
  if (detail.t === "sec" && typeof detail.n === "string") return { t: "sec", n: detail.n };
  if (detail.t === "wh" && typeof detail.id === "string") return { t: "wh", id: detail.id };
  return null;
}

function ItemsTab({ open, setOpen }: { open: string; setOpen: (id: string) => void }) {
  const { items } = useStock();
  const item = open ? items.find((i) => i.id === open) : undefined;
  if (item) return <ItemView key={item.id} item={item} onClose={() => setOpen("")} />;
  return <ItemsHome onOpen={setOpen} />;
}

export function StockScreen({ start = "items" }: { start?: Tab }) {
  const [tab, setTab] = useState<Tab>(start);
  const [item, setItem] = useState("");
  const [wh, setWh] = useState("");
  const [sec, setSec] = useState("");
  const openItem = (id: string) => {
    setItem(id);
    setTab("items");
  };
  useEffect(() => {
    const onOpen = (event: Event) => {
      const request = openRequest(event);
      if (!request) return;
      if (request.t === "item") {
        setItem(request.id);
        setTab("items");
      } else if (request.t === "sec") {
        setSec(request.n);
        setTab("wh");
      } else {
        setWh(request.id);
        setTab("wh");
      }
    };
    window.addEventListener(OPEN_EVENT, onOpen);
    return () => window.removeEventListener(OPEN_EVENT, onOpen);
  }, []);
  return (
    <div className="flex flex-col gap-4" data-testid="stock-screen">
      <nav className="flex flex-wrap gap-2 print:hidden">
        {TABS.map(([id, label]) => (
          <Button
            key={id}
            size="sm"
            variant={tab === id ? "primary" : "secondary"}
            data-stock-tab={id}
            onClick={() => setTab(id)}
          >
            {label}
          </Button>
        ))}
      </nav>
      {tab === "ov" && <OverviewTab onItem={openItem} />}
      {tab === "items" && <ItemsTab open={item} setOpen={setItem} />}
      {tab === "wh" && (
        <WarehousesTab wh={wh} setWh={setWh} sec={sec} setSec={setSec} onItem={openItem} />
      )}
      {tab === "moves" && <MovesTab />}
      {tab === "count" && <CountTab />}
      {tab === "labels" && <LabelsTab />}
    </div>
  );
}

registerScreen("inv", StockScreen);
registerScreen("wh", function WarehousesScreen() {
  return <StockScreen start="wh" />;
});
registerScreenPlaces("inv", {
  keywords: "مخزن بضاعة أصناف صنف",
  rows: [
    place(
      "نقل بين المخازن",
      "تحويل مخزن بضاعة",
      "inv",
      "*المخازن والأقسام>نقل بين المخازن",
      "المخزون",
    ),
    place("جرد مخزن", "جرد عد كميات", "inv", "*جرد واقتراح شراء>جرد مخزن", "المخزون"),
    place("اقتراح شراء", "نواقص طلب شراء", "inv", "*جرد واقتراح شراء>اقتراح شراء", "المخزون"),
    place(
      "ملصقات الباركود",
      "باركود طباعة ملصق سعر",
      "inv",
      "*الأسعار والباركود>ملصقات الباركود",
      "المخزون",
    ),
    place(
      "تقرير حركة المخزون",
      "حركات وارد صادر تقرير",
      "inv",
      "*الحركات>تقرير حركة المخزون",
      "المخزون",
    ),
    place("صنف جديد", "إضافة صنف منتج", "inv", "صنف جديد", "المخزون"),
  ],
});
registerScreenPlaces("wh", { keywords: "مخازن مخزن أقسام فروع" });
