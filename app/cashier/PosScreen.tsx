// The cashier screen: tiles found by search or barcode, the cart with discount and VAT, the
// customer or the cash box, the quick amounts, the preview, and one press that posts the sale
// and opens its receipt. Held carts and today's sales sit under it.
import { useEffect, useMemo, useRef, useState } from "react";
import { currencyName, currencySymbol, userCurrencyCodes } from "../accounts/currency";
import { allParties } from "../accounts/parties";
import { partiesSet } from "../accounts/partiesSet";
import { effectiveBaseCurrency, normaliseSettings, vatPercent } from "../accounts/settings";
import { settingsSet } from "../accounts/useSettings";
import { useDeletion } from "../core/activity/DeletionPrompt";
import { can, useCurrentUser } from "../core/permissions";
import { useRecordSet } from "../core/records/shared";
import { registerScreen } from "../core/shell/screens";
import { Button, Callout, Card, Check, Field, Select, TextInput, cn, toast } from "../core/ui";
import { controlClass } from "../core/ui/Field";
import { compareNames, moneyText, quantityText } from "../core/values";
import { readBoxes } from "../money/cash";
import { cashSet } from "../money/cashSet";
import { BarcodeReader } from "../readers/barcode/BarcodeReader";
import { type Item, itemBalance, itemsOf } from "../stock/items";
import { stockSet } from "../stock/stockSet";
import {
  CART_BUSY,
  HELD_TEXT,
  SALE_DONE,
  cartSet,
  dropHeld,
  heldSet,
  holdCart,
  linkBarcode,
  postSale,
  posConfigSet,
  priceListsSet,
  resumeHeld,
  saleLogSet,
  saleVoid,
  setCart,
  setConfig,
} from "./posSets";
import { type Layout, ReceiptPanel, ReceiptSheet } from "./ReceiptView";
import {
  type CartLine,
  type DiscountType,
  type Receipt,
  type SaleLogEntry,
  BLOCK_TAIL,
  CASH_WHO,
  NEEDS_OWNER,
  SALE_TITLE,
  TILE_LIMIT,
  blockText,
  cartOf,
  configOf,
  countLine,
  daySummary,
  daySummaryText,
  enterPick,
  heldOf,
  inCart,
  lineTotal,
  linesReady,
  logOf,
  paidAmount,
  priceListsOf,
  quickAmounts,
  saleDateText,
  saleLines,
  saleTotals,
  searchTiles,
  sectionGroups,
  sectionHints,
  stepQty,
  timeText,
  unitPrice,
  voidable,
  withItem,
} from "./sale";
import { registerScreenPlaces } from "../core/search/screenSearch";

export const EMPTY_STOCK = "أضف أصناف من صفحة المخزون، أو اكتب صنف يدوي من الأسفل.";
export const CHOOSE_BOX = "اختار الخزينة اللي هتستلم فيها الفلوس، أو اختار عميل للبيع على الحساب.";

export function noBoxText(cur: string): string {
  return `مفيش حساب خزينة بعملة ${currencyName(cur)}. أنشئه من الخزينة والبنوك.`;
}

export function unknownCodeText(code: string): string {
  return `الباركود ${code} مش مربوط بصنف. اختار الصنف لربطه (مرة واحدة).`;
}

function usePos() {
  const items = itemsOf(useRecordSet(stockSet));
  const parties = allParties(useRecordSet(partiesSet));
  const boxes = readBoxes(useRecordSet(cashSet));
  const settings = normaliseSettings(useRecordSet(settingsSet));
  const config = configOf(useRecordSet(posConfigSet));
  const cart = cartOf(useRecordSet(cartSet));
  const held = heldOf(useRecordSet(heldSet));
  const saleLog = logOf(useRecordSet(saleLogSet));
  const lists = priceListsOf(useRecordSet(priceListsSet));
  return { items, parties, boxes, settings, config, cart, held, saleLog, lists };
}

function Tile({
  item,
  price,
  count,
  onAdd,
}: {
  item: Item;
  price: number | null;
  count: number;
  onAdd: () => void;
}) {
  return (
    <button
      type="button"
      data-testid="pos-tile"
      onClick={onAdd}
      className="relative flex min-h-20 flex-col items-start gap-0.5 rounded-xl border border-line bg-card p-2 text-start text-sm shadow-xs hover:border-kv/50"
    >
      <span className="font-semibold">{item.name}</span>
      <span className="num text-kv">{price ? moneyText(price) : "بدون سعر"}</span>
      <span className="num text-xs text-mute">متاح {quantityText(itemBalance(item))}</span>
      {count > 0 && (
        <span
          data-testid="tile-badge"
          className="num absolute end-1.5 top-1.5 rounded-full bg-kv px-1.5 text-xs text-white"
        >
          {quantityText(count)}
        </span>
      )}
    </button>
  );
}

function CartRow({ line, index, focus }: { line: CartLine; index: number; focus: boolean }) {
  const qtyRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (focus) {
      qtyRef.current?.focus();
      qtyRef.current?.select();
    }
  }, [focus]);
  const edit = (change: Partial<CartLine>) =>
    setCart((cart) => cart.map((l, i) => (i === index ? { ...l, ...change } : l)));
  return (
    <li className="flex flex-wrap items-center gap-1.5 py-1.5" data-testid="cart-line">
      {line.id ? (
        <span className="min-w-28 flex-1 font-semibold">{line.name}</span>
      ) : (
        <TextInput
          className="min-w-28 flex-1"
          aria-label="اسم الصنف"
          value={line.name}
          onChange={(e) => edit({ name: e.target.value })}
        />
      )}
      <Button size="sm" aria-label="نقص واحد" onClick={() => setCart((c) => stepQty(c, index, -1))}>
        −
      </Button>
      <input
        ref={qtyRef}
        className={cn(controlClass, "w-16 text-center")}
        aria-label="الكمية"
        data-testid="cart-qty"
        inputMode="decimal"
        value={line.qty}
        onChange={(e) => edit({ qty: e.target.value })}
      />
      <Button size="sm" aria-label="زود واحد" onClick={() => setCart((c) => stepQty(c, index, 1))}>
        +
      </Button>
      <TextInput
        className="w-20"
        aria-label="السعر"
        data-testid="cart-price"
        inputMode="decimal"
        value={line.price}
        onChange={(e) => edit({ price: e.target.value })}
      />
      <span className="num w-20 text-end font-semibold" data-testid="line-total">
        {moneyText(lineTotal(line))}
      </span>
    </li>
  );
}

export function PosScreen() {
  useCurrentUser();
  const { items, parties, boxes, settings, config, cart, held, saleLog, lists } = usePos();
  const [query, setQuery] = useState("");
  const [section, setSection] = useState("");
  const [available, setAvailable] = useState(false);
  const [cust, setCust] = useState("");
  const [disc, setDisc] = useState("");
  const [dtype, setDtype] = useState<DiscountType>("a");
  const [withVat, setWithVat] = useState(true);
  const [cashCur, setCashCur] = useState("");
  const [boxId, setBoxId] = useState("");
  const [paidText, setPaidText] = useState("");
  const [lifted, setLifted] = useState("");
  const [preview, setPreview] = useState(false);
  const [previewAt, setPreviewAt] = useState(0);
  const [receipt, setReceipt] = useState<Receipt | null>(null);
  const [layout, setLayout] = useState<Layout>("r");
  const [scanning, setScanning] = useState(false);
  const [scanStatus, setScanStatus] = useState("");
  const [linkCode, setLinkCode] = useState("");
  const [linkItem, setLinkItem] = useState("");
  const [codeText, setCodeText] = useState("");
  const [manualName, setManualName] = useState("");
  const [manualPrice, setManualPrice] = useState("");
  const [focusLine, setFocusLine] = useState(-1);
  const { ask, prompt } = useDeletion();

  const listId = config.pl ?? "";
  const priceOf = (item: Item) => unitPrice(item, lists, listId);
  const customers = useMemo(
    () => parties.filter((p) => p.k !== "s").sort((a, b) => compareNames(a.name, b.name)),
    [parties],
  );
  const customer = customers.find((p) => p.id === cust);
  const onAccount = !!customer;
  const base = effectiveBaseCurrency(settings);
  const cur = customer ? customer.cur || base : cashCur || base;
  const curBoxes = boxes.filter((b) => b.cur === cur);
  const autoBox = !onAccount && curBoxes.length === 1 ? curBoxes[0]!.id : "";
  const chosenBox = curBoxes.some((b) => b.id === boxId) ? boxId : autoBox;
  const rate = vatPercent(settings);
  const totals = saleTotals(cart, disc, dtype, rate, withVat);
  const paid = paidAmount(paidText, totals.total, onAccount);
  const block = blockText(customer, cart, items);
  const blocked = !!block && block !== lifted;

  const filter = { section, available };
  const found = useMemo(
    () => searchTiles(items, query, { section, available }),
    [items, query, section, available],
  );
  const grouped = !query.trim() && !section;
  const hints = section ? [] : sectionHints(items, query);
  const sections = useMemo(
    () => [...new Set(items.map((i) => i.sec?.trim() ?? "").filter(Boolean))].sort(compareNames),
    [items],
  );

  const add = (item: Item) => {
    const err = setCart((c) => withItem(c, item, priceOf(item)));
    if (err) toast(err);
  };

  /** A code typed or scanned once: its item, or the linking picker. */
  const addByCode = (code: string) => {
    const text = code.trim();
    if (!text) return;
    const item = items.find((i) => i.bc === text);
    if (item) {
      add(item);
      setLinkCode("");
      return;
    }
    setLinkCode(text);
    setLinkItem("");
  };

  const onScan = (code: string) => {
    if (config.cont === false) {
      addByCode(code);
      return;
    }
    const item = itemsOf(stockSet.get()).find((i) => i.bc === code);
    if (!item) {
      setScanStatus(`باركود غير مسجل: ${code}`);
      return;
    }
    add(item);
    const weigh = !!config.wt && !!item.wt;
    setScanStatus("✓ " + item.name + (weigh ? " (اكتب الوزن أو الكمية)" : ""));
    if (weigh) {
      setScanning(false);
      setFocusLine(cartOf(cartSet.get()).findIndex((l) => l.id === item.id));
    }
  };

  const onEnter = () => {
    const pick = enterPick(items, query, filter);
    if (!pick) return;
    add(pick.item);
    setQuery("");
  };

  const link = () => {
    if (!linkItem) return;
    const err = linkBarcode(linkItem, linkCode);
    if (err) return toast(err);
    const item = itemsOf(stockSet.get()).find((i) => i.id === linkItem);
    if (item) add(item);
    setLinkCode("");
    setLinkItem("");
  };

  const addManual = () => {
    const name = manualName.trim();
    if (!name) return;
    const err = setCart((c) => [...c, { name, qty: "1", price: manualPrice.trim() }]);
    if (err) return toast(err);
    setManualName("");
    setManualPrice("");
  };

  const clearSale = () => {
    setDisc("");
    setPaidText("");
    setLifted("");
    setPreview(false);
  };

  const hold = () => {
    if (!cart.length) return;
    const err = holdCart({ cust, disc, dtype });
    if (err) return toast(err);
    setCust("");
    clearSale();
    toast(HELD_TEXT);
  };

  const resume = (id: string) => {
    if (cart.length) return toast(CART_BUSY);
    const { err, held: back } = resumeHeld(id);
    if (err) return toast(err);
    if (!back) return;
    setCust(back.cust);
    setDisc(back.disc);
    setDtype(back.dtype === "p" ? "p" : "a");
  };

  let problem = "";
  if (!onAccount && !curBoxes.length) problem = noBoxText(cur);
  else if (!onAccount && !chosenBox) problem = CHOOSE_BOX;
  const ready =
    !blocked && linesReady(cart) && (onAccount || (!!chosenBox && paid >= totals.total));

  const complete = () => {
    if (!ready) return;
    const lines = saleLines(cart);
    const final = Math.min(paid, totals.total);
    const { err, entry } = postSale(
      {
        lines,
        cust: customer?.id ?? "",
        box: chosenBox,
        cur,
        paid: final,
        vat: totals.vat,
        rate,
        disc: totals.disc,
      },
      { sub: totals.sub, total: totals.total },
    );
    if (err || !entry) return toast(err);
    setCart(() => []);
    clearSale();
    setReceipt({
      no: entry.no,
      title: SALE_TITLE,
      who: entry.who,
      date: saleDateText(entry.at),
      cur,
      lines,
      sub: totals.sub,
      disc: totals.disc,
      vat: totals.vat,
      rate,
      total: totals.total,
      paid: final,
    });
    toast(SALE_DONE);
  };

  const voidSale = async (sale: SaleLogEntry) => {
    let said = "";
    const result = await ask(saleVoid(sale, (text) => (said = text)));
    if (result.done && said) toast(said);
  };

  if (receipt) {
    return (
      <div data-testid="pos" className="flex flex-col gap-3">
        {prompt}
        <ReceiptPanel
          receipt={receipt}
          layout={layout}
          onLayout={setLayout}
          onClose={() => setReceipt(null)}
        />
      </div>
    );
  }

  const previewReceipt: Receipt = {
    no: 0,
    title: SALE_TITLE,
    who: customer?.name ?? CASH_WHO,
    date: saleDateText(previewAt),
    cur,
    lines: saleLines(cart),
    sub: totals.sub,
    disc: totals.disc,
    vat: totals.vat,
    rate,
    total: totals.total,
    paid: Math.min(paid, totals.total),
  };
  const previewNote =
    "لما تأكد هيتسجل: خروج الأصناف من المخزن" +
    (customer ? "، والمبلغ على حساب " + customer.name : "") +
    (chosenBox && paid > 0 ? "، والمدفوع في الخزينة" : "") +
    ". نفس قواعد الترحيل المعتادة.";
  const symbol = currencySymbol(cur);
  const shownTiles = grouped ? [] : found.slice(0, TILE_LIMIT);

  return (
    <div data-testid="pos" className="grid grid-cols-1 gap-4 lg:grid-cols-[3fr_2fr]">
      {prompt}
      <div className="flex flex-col gap-3">
        <Card title="الأصناف">
          <div className="flex flex-col gap-2">
            <div className="flex flex-wrap gap-2">
              <TextInput
                className="min-w-48 flex-1"
                placeholder="دوّر بالاسم أو الباركود"
                aria-label="بحث الأصناف"
                data-testid="pos-search"
                value={query}
                onChange={(e) => setQuery(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === "Enter") {
                    e.preventDefault();
                    onEnter();
                  }
                }}
              />
              <Select
                aria-label="القسم"
                value={section}
                onChange={(e) => setSection(e.target.value)}
              >
                <option value="">كل الأقسام</option>
                {sections.map((s) => (
                  <option key={s} value={s}>
                    {s}
                  </option>
                ))}
              </Select>
              <Check
                label="المتاح بس"
                checked={available}
                onChange={(e) => setAvailable(e.target.checked)}
              />
              <Button onClick={() => setScanning((s) => !s)} data-testid="pos-camera">
                مسح بالكاميرا
              </Button>
            </div>
            {lists.lists.length > 0 && (
              <Field label="قائمة الأسعار">
                {({ id }) => (
                  <Select
                    id={id}
                    data-testid="pos-pl"
                    value={listId}
                    onChange={(e) => toast(setConfig({ pl: e.target.value }))}
                  >
                    <option value="">السعر العادي</option>
                    {lists.lists.map((l) => (
                      <option key={l.id} value={l.id}>
                        {l.name}
                      </option>
                    ))}
                  </Select>
                )}
              </Field>
            )}
            {scanning && (
              <BarcodeReader
                continuous={config.cont !== false}
                status={scanStatus}
                onCode={onScan}
                onClose={() => {
                  setScanning(false);
                  setScanStatus("");
                }}
              />
            )}
            <div className="flex flex-wrap gap-2">
              <TextInput
                className="w-48"
                aria-label="الباركود"
                data-testid="pos-code"
                placeholder="الباركود"
                dir="ltr"
                value={codeText}
                onChange={(e) => setCodeText(e.target.value)}
              />
              <Button
                data-testid="pos-code-add"
                onClick={() => {
                  addByCode(codeText);
                  setCodeText("");
                }}
              >
                إضافة بالباركود
              </Button>
            </div>
            {linkCode && (
              <div data-testid="pos-link" className="flex flex-col gap-2">
                <Callout tone="warn">{unknownCodeText(linkCode)}</Callout>
                <div className="flex flex-wrap gap-2">
                  <Select
                    aria-label="الصنف"
                    data-testid="pos-link-item"
                    value={linkItem}
                    onChange={(e) => setLinkItem(e.target.value)}
                  >
                    <option value="">اختار الصنف</option>
                    {[...items]
                      .sort((a, b) => compareNames(a.name, b.name))
                      .map((i) => (
                        <option key={i.id} value={i.id}>
                          {i.name}
                        </option>
                      ))}
                  </Select>
                  <Button variant="primary" disabled={!linkItem} onClick={link}>
                    ربط وإضافة للسلة
                  </Button>
                  <Button variant="ghost" onClick={() => setLinkCode("")}>
                    إلغاء
                  </Button>
                </div>
              </div>
            )}
            {!items.length ? (
              <Callout>{EMPTY_STOCK}</Callout>
            ) : grouped ? (
              <div className="flex flex-col gap-3" data-testid="pos-groups">
                {sectionGroups(found).map((group) => (
                  <section key={group.name}>
                    <h3 className="mb-1 text-sm font-bold text-mute">{group.name}</h3>
                    <div className="grid grid-cols-2 gap-2 sm:grid-cols-3 xl:grid-cols-4">
                      {group.items.map((item) => (
                        <Tile
                          key={item.id}
                          item={item}
                          price={priceOf(item)}
                          count={inCart(cart, item.id)}
                          onAdd={() => add(item)}
                        />
                      ))}
                    </div>
                  </section>
                ))}
              </div>
            ) : (
              <div className="flex flex-col gap-2">
                <p className="text-sm text-mute" data-testid="pos-count">
                  {countLine(found.length)}
                </p>
                {hints.length > 0 && (
                  <div className="flex flex-wrap items-center gap-1.5 text-sm">
                    <span>القسم؟</span>
                    {hints.map((h) => (
                      <Button key={h} size="sm" variant="ghost" onClick={() => setSection(h)}>
                        {h}
                      </Button>
                    ))}
                  </div>
                )}
                <div className="grid grid-cols-2 gap-2 sm:grid-cols-3 xl:grid-cols-4">
                  {shownTiles.map(({ item }) => (
                    <Tile
                      key={item.id}
                      item={item}
                      price={priceOf(item)}
                      count={inCart(cart, item.id)}
                      onAdd={() => add(item)}
                    />
                  ))}
                </div>
              </div>
            )}
            <div className="flex flex-wrap gap-2 border-t border-line pt-2">
              <TextInput
                className="min-w-40 flex-1"
                placeholder="اسم الصنف"
                aria-label="صنف يدوي"
                value={manualName}
                onChange={(e) => setManualName(e.target.value)}
              />
              <TextInput
                className="w-24"
                placeholder="السعر"
                aria-label="سعر الصنف اليدوي"
                inputMode="decimal"
                value={manualPrice}
                onChange={(e) => setManualPrice(e.target.value)}
              />
              <Button onClick={addManual}>+ صنف يدوي (بدون مخزون)</Button>
            </div>
          </div>
        </Card>
        <HeldCarts held={held} onResume={resume} />
        <TodaySales saleLog={saleLog} onVoid={(s) => void voidSale(s)} />
      </div>

      <div className="flex flex-col gap-3">
        <Card title="السلة">
          {cart.length ? (
            <ul className="divide-y divide-line" data-testid="cart">
              {cart.map((line, i) => (
                <CartRow key={i} line={line} index={i} focus={i === focusLine} />
              ))}
            </ul>
          ) : (
            <p className="text-sm text-mute">السلة فاضية</p>
          )}
          <div className="mt-3 flex flex-col gap-2">
            <Field label="العميل">
              {({ id }) => (
                <Select
                  id={id}
                  data-testid="pos-customer"
                  value={cust}
                  onChange={(e) => {
                    setCust(e.target.value);
                    setLifted("");
                  }}
                >
                  <option value="">نقدي</option>
                  {customers.map((p) => (
                    <option key={p.id} value={p.id}>
                      {p.name}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
            {!onAccount && (
              <Field label="العملة">
                {({ id }) => (
                  <Select id={id} value={cur} onChange={(e) => setCashCur(e.target.value)}>
                    {[
                      ...new Set([
                        base,
                        ...userCurrencyCodes(settings.cur),
                        ...boxes.map((b) => b.cur),
                      ]),
                    ].map((code) => (
                      <option key={code} value={code}>
                        {currencyName(code)}
                      </option>
                    ))}
                  </Select>
                )}
              </Field>
            )}
            <Field label="الخزينة">
              {({ id }) => (
                <Select
                  id={id}
                  data-testid="pos-box"
                  value={chosenBox}
                  onChange={(e) => setBoxId(e.target.value)}
                >
                  <option value="">{onAccount ? "بدون" : "اختار الخزينة"}</option>
                  {curBoxes.map((b) => (
                    <option key={b.id} value={b.id}>
                      {b.name}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
            <div className="flex gap-2">
              <Field label="الخصم" className="flex-1">
                {({ id }) => (
                  <TextInput
                    id={id}
                    data-testid="pos-disc"
                    inputMode="decimal"
                    value={disc}
                    onChange={(e) => setDisc(e.target.value)}
                  />
                )}
              </Field>
              <Field label="نوع الخصم">
                {({ id }) => (
                  <Select
                    id={id}
                    data-testid="pos-dtype"
                    value={dtype}
                    onChange={(e) => setDtype(e.target.value === "p" ? "p" : "a")}
                  >
                    <option value="a">مبلغ</option>
                    <option value="p">%</option>
                  </Select>
                )}
              </Field>
            </div>
            {rate > 0 && (
              <Select
                aria-label="الضريبة"
                data-testid="pos-vat"
                value={withVat ? "1" : ""}
                onChange={(e) => setWithVat(!!e.target.value)}
              >
                <option value="1">{`بضريبة ${rate}%`}</option>
                <option value="">بدون ضريبة</option>
              </Select>
            )}
            <div className="num flex flex-col gap-0.5 text-sm" data-testid="pos-totals">
              <div className="flex justify-between">
                <span>المجموع</span>
                <span>{moneyText(totals.sub)}</span>
              </div>
              {totals.disc > 0 && (
                <div className="flex justify-between">
                  <span>خصم</span>
                  <span>{moneyText(totals.disc)}</span>
                </div>
              )}
              {totals.vat > 0 && (
                <div className="flex justify-between">
                  <span>{`ضريبة القيمة المضافة ${rate}%`}</span>
                  <span data-testid="pos-vat-amount">{moneyText(totals.vat)}</span>
                </div>
              )}
              <div className="flex justify-between text-lg font-bold">
                <span>الإجمالي</span>
                <span data-testid="pos-total">{moneyText(totals.total) + " " + symbol}</span>
              </div>
            </div>
            <Field label="المدفوع">
              {({ id }) => (
                <TextInput
                  id={id}
                  data-testid="pos-paid"
                  inputMode="decimal"
                  placeholder={moneyText(paid)}
                  value={paidText}
                  onChange={(e) => setPaidText(e.target.value)}
                />
              )}
            </Field>
            {!onAccount && totals.total > 0 && (
              <div className="flex flex-wrap gap-1.5" data-testid="pos-quick">
                {quickAmounts(totals.total).map((v, i) => (
                  <Button key={v} size="sm" onClick={() => setPaidText(String(v))}>
                    {i === 0 ? "المبلغ بالضبط" : moneyText(v)}
                  </Button>
                ))}
              </div>
            )}
            {paid > totals.total && (
              <p className="num font-semibold" data-testid="pos-change">
                {"الباقي للعميل: " + moneyText(paid - totals.total) + " " + symbol}
              </p>
            )}
            {block && (
              <div data-testid="pos-block" className="flex flex-col gap-1.5">
                <Callout tone="error">{block + ". " + BLOCK_TAIL}</Callout>
                {blocked &&
                  (can("del") ? (
                    <Button variant="danger" onClick={() => setLifted(block)}>
                      تجاوز الحظر للبيعة دي
                    </Button>
                  ) : (
                    <p className="text-sm text-red-700">{NEEDS_OWNER}</p>
                  ))}
              </div>
            )}
            {problem && cart.length > 0 && (
              <p className="text-sm text-red-700" data-testid="pos-problem">
                {problem}
              </p>
            )}
            <div className="flex flex-wrap gap-2">
              <Button
                variant="primary"
                size="lg"
                data-testid="pos-complete"
                disabled={!ready}
                onClick={complete}
              >
                إتمام البيع
              </Button>
              <Button
                disabled={!cart.length}
                onClick={() => {
                  setPreviewAt(Date.now());
                  setPreview((p) => !p);
                }}
              >
                معاينة
              </Button>
              <Button disabled={!cart.length} onClick={hold}>
                تعليق
              </Button>
            </div>
          </div>
        </Card>
        {preview && cart.length > 0 && (
          <Card title="معاينة">
            <div className="flex flex-col gap-2" data-testid="pos-preview">
              <p className="text-sm" data-testid="pos-preview-note">
                {previewNote}
              </p>
              <ReceiptSheet receipt={previewReceipt} layout="r" />
              <Button variant="primary" disabled={!ready} onClick={complete}>
                تأكيد وإتمام البيع
              </Button>
            </div>
          </Card>
        )}
      </div>
    </div>
  );
}

function HeldCarts({
  held,
  onResume,
}: {
  held: readonly ReturnType<typeof heldOf>[number][];
  onResume: (id: string) => void;
}) {
  if (!held.length) return null;
  return (
    <Card title="السلال المعلّقة">
      <ul className="divide-y divide-line" data-testid="held-carts">
        {held.map((h) => (
          <li
            key={h.id}
            className="flex flex-wrap items-center gap-2 py-1.5"
            data-testid="held-cart"
          >
            <span className="num text-sm text-mute">{timeText(h.at)}</span>
            <span className="flex-1 text-sm">{h.cart.map((l) => l.name).join("، ")}</span>
            <Button size="sm" onClick={() => onResume(h.id)}>
              استكمال
            </Button>
            <Button size="sm" variant="ghost" onClick={() => toast(dropHeld(h.id))}>
              حذف
            </Button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

function TodaySales({
  saleLog,
  onVoid,
}: {
  saleLog: readonly SaleLogEntry[];
  onVoid: (sale: SaleLogEntry) => void;
}) {
  const summary = daySummary(saleLog);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(daySummaryText(summary, currencyName));
      toast("اتنسخ ملخص اليوم.");
    } catch {
      toast("المشاركة مش متاحة هنا. استخدم الطباعة أو PDF.");
    }
  };
  return (
    <Card title="مبيعات اليوم">
      <div className="flex flex-col gap-2" data-testid="pos-day">
        {summary.sums.map((s) => (
          <div key={s.cur} className="num flex flex-wrap gap-x-4 text-sm" data-testid="day-sums">
            <span className="font-semibold">{currencyName(s.cur)}</span>
            <span>مبيعات {moneyText(s.sales)}</span>
            <span>محصّل {moneyText(s.paid)}</span>
            <span>على الحساب {moneyText(s.credit)}</span>
            {s.disc > 0 && <span>خصومات {moneyText(s.disc)}</span>}
            {s.vat > 0 && <span>ضريبة {moneyText(s.vat)}</span>}
          </div>
        ))}
        <ul className="divide-y divide-line">
          {summary.rows.map((s) => (
            <li
              key={s.no + ":" + s.at}
              data-testid="day-sale"
              className={cn(
                "flex items-center gap-2 py-1 text-sm",
                s.void && "text-mute line-through",
              )}
            >
              <span className="num">{"#" + s.no + " · " + timeText(s.at)}</span>
              <span className="flex-1">{s.who}</span>
              <span className="num">{moneyText(s.total)}</span>
              {s.void ? (
                <span className="no-underline">ملغي</span>
              ) : !voidable(s) ? null : (
                <Button size="sm" variant="ghost" onClick={() => onVoid(s)}>
                  إلغاء البيع
                </Button>
              )}
            </li>
          ))}
        </ul>
        <Button
          size="sm"
          className="self-start"
          disabled={!summary.rows.length}
          onClick={() => void copy()}
        >
          نسخ ملخص اليوم
        </Button>
      </div>
    </Card>
  );
}

registerScreen("pos", PosScreen);
registerScreenPlaces("pos", { keywords: "كاشير بيع نقطة بيع إيصال" });
