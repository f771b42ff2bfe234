// Deleting every customer at once. A copy of all data is written to a file first, and only a
// file the host confirms it wrote counts: without it nothing is deleted.
import { balanceOf } from "../accounts/balance";
import { allParties, customersOf, removeParties } from "../accounts/parties";
import { type Deletion, runDeletion } from "../core/activity/deletion";
import { exportFile } from "../core/bridge";
import { rawGet } from "../core/store";
import { partiesSet } from "./access";
import { currentFullDocument } from "./backup";

export const NEEDS_PIN =
  "الخطوة دي محتاجة رقم سري للحذف. فعّله الأول من الإعدادات (رقم سري للحذف والمسح).";
export const SCOPE_TEXT =
  "هيتحذف حساب العميل وحركاته بس. الموردين والفواتير والسندات والخزينة والمخزون والشيكات مش هتتمس.";
export const CONFIRM_LABEL = "اكتب (امسح كل العملاء) للتأكيد";
export const CONFIRM_WORDS = "امسح كل العملاء";
export const CONFIRM_BUTTON = "تأكيد حذف كل العملاء";
export const FIXED_REASON = "حذف كل العملاء بالرقم السري";
export const NOT_SAVED = "مفيش حذف حصل: نسخة الأمان ما اتحفظتش. احفظها الأول وجرّب تاني.";
export const BACKUP_NOTICE = "قبل الحذف هيتحفظ ملف نسخة احتياطية كاملة من بياناتك.";

export const doneText = (n: number) =>
  `اتحذف ${n} عميل. نسخة الأمان اتحفظت قبل الحذف، وكمان الحسابات في سلة المحذوفات.`;

/** Whether a delete PIN is set on this device. */
export function deletePinSet(): boolean {
  return rawGet("acct.dpin.v1") !== null;
}

export interface CustomerCounts {
  readonly customers: number;
  readonly entries: number;
  /** Customers whose balance is not zero (above 0.004 either way). */
  readonly open: number;
}

export function customerCounts(): CustomerCounts {
  const customers = customersOf(allParties(partiesSet.get()));
  let entries = 0;
  let open = 0;
  for (const party of customers) {
    entries += party.e.length;
    if (Math.abs(balanceOf(party)) > 0.004) open += 1;
  }
  return { customers: customers.length, entries, open };
}

/** "Kelvora-قبل-حذف-كل-العملاء-" + local year-month-day-hour-minute without leading zeros. */
export function safetyFileName(now: Date): string {
  const parts = [
    now.getFullYear(),
    now.getMonth() + 1,
    now.getDate(),
    now.getHours(),
    now.getMinutes(),
  ];
  return "Kelvora-قبل-حذف-كل-العملاء-" + parts.join("-") + ".json";
}

/** Writes the safety file; true only when the host says it wrote it. */
export type SafetySave = (name: string, text: string) => Promise<boolean>;

export const hostSafetySave: SafetySave = async (name, text) => {
  const answer = await exportFile(name, text);
  return (
    answer.ok &&
    answer.text !== "" &&
    !answer.text.startsWith("اتلغى") &&
    !answer.text.startsWith("تعذر")
  );
};

/** After the PIN: the file, then the audit record, the removal and the sentence. */
export async function deleteAllCustomers(
  save: SafetySave = hostSafetySave,
  now: Date = new Date(),
  run: typeof runDeletion = runDeletion,
): Promise<{ done: boolean; message: string }> {
  const n = customerCounts().customers;
  const deletion: Deletion = {
    kind: "party",
    what: `حذف كل العملاء (${n} حساب)`,
    sentence: `حذف كل العملاء: ${n} حساب`,
    prepare: async () => {
      const full = await currentFullDocument();
      const saved = full.ok && (await save(safetyFileName(now), full.text).catch(() => false));
      return saved ? "" : NOT_SAVED;
    },
    remove: () => partiesSet.apply((slots) => removeParties(slots, (p) => p.k !== "s")),
  };
  const result = await run(deletion, FIXED_REASON);
  if (result.done) return { done: true, message: doneText(n) };
  return { done: false, message: result.message };
}
