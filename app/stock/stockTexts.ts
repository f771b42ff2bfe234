// Activity sentences of stock changes, shared by the stock screens and the postings of other
// records that move stock.
export const STOCK_SENTENCE = "تعديل في المخزون";
export const WAREHOUSES_SENTENCE = "تعديل المخازن";
export const BRANCHES_SENTENCE = "تعديل الفروع";
export const COUNT_SENTENCE = "جرد مخزون";
