// The places in the party screens that other folders fill with their panels.

/** Above the customers list (the collection banner). */
export const CUSTOMERS_TOP = "customers.top";
/** Below the customers list (deleting every customer at once). */
export const CUSTOMERS_BOTTOM = "customers.bottom";
/** Under a party's ledger, with the party as prop (pending cheques, the collection reminder). */
export const LEDGER_PARTY = "ledger.party";
/** Above the balances report (the collection terms). */
export const REPORTS_BALANCES = "reports.balances";
