// Value conventions every part of the application shares: record ids, amounts and money text,
// typed numbers and dates, Arabic text keys and phone numbers for links.
export * from "./dates";
export * from "./phone";
export * from "./textKeys";
export * from "./values";
