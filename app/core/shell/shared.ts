// The record sets several screens change have one owner each (see core/records); a screen
// asks for a single-key set by its key name. The shell shows screen content only once all
// registered sets are loaded.
export {
  registerSharedKey,
  registerSharedSet,
  useRecordSet,
  useSharedKey,
  useSharedReady,
} from "../records/shared";
