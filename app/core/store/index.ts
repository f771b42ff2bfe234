// The keyed persistent store: the only way screens open, read and write persisted data.

export {
  type JsonValue,
  type StoreDefault,
  type StoreKeyEntry,
  type StoreKeyName,
  type StoreMedium,
  BLOB_PREFIXES,
  LARGE_KEYS,
  STORE_KEYS,
  STORE_KEY_NAMES,
  catalogueDefault,
  isLargeKey,
} from "./catalogue";
export { BLOB_PIECE, CHUNK_UNITS, chunkHash, sizeEstimate } from "./chunks";
export {
  type EngineStatus,
  type KeyHandle,
  type KeySnapshot,
  type KeyStatus,
  type LoadResult,
  type SetValue,
  type VerifyReport,
  type WriteStateInfo,
  blobDel,
  blobGet,
  blobHas,
  blobPut,
  checkLimit,
  dataSize,
  dataSizeText,
  engineStatus,
  flushAll,
  flushKey,
  loadLargeKey,
  openKey,
  rawDel,
  rawGet,
  rawSet,
  scheduleWrite,
  startStore,
  storageLimit,
  subscribeEngine,
  verifyAll,
  wipeAll,
  writeStateInfo,
} from "./engine";
export { type GeneralOptions, OPTION_DEFAULTS, OPTION_MINIMUMS, readOptions } from "./options";
export {
  BIN_RESTORE_FULL,
  RESTORE_TOO_BIG,
  STORAGE_FULL,
  VERIFY_ACTION,
  VERIFY_UNAVAILABLE,
  sizeText,
  verifyText,
} from "./texts";
export { useEngineStatus, useStoreKey } from "./useStoreKey";
