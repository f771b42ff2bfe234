// Shared value helpers live in core; accounts keeps this path for its own modules.
export * from "../core/values/values";
