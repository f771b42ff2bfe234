// The update bar shown above every screen while a newer installed bundle is known.
import { useSyncExternalStore } from "react";
import { UPD_TEXTS, type UpdateWatch, barText, barVisible, updateWatch } from "./updates";

export function useUpdateState(watch: UpdateWatch = updateWatch()) {
  return useSyncExternalStore(watch.subscribe, watch.getState, watch.getState);
}

export function UpdateBar({ watch = updateWatch() }: { watch?: UpdateWatch }) {
  const state = useUpdateState(watch);
  if (!barVisible(state)) return null;
  return (
    <div
      role="status"
      data-testid="update-bar"
      className="border-b border-emerald-300 bg-emerald-50 px-4 py-2 text-sm text-emerald-900"
    >
      <div className="flex flex-wrap items-center gap-3">
        <span className="flex-1">{barText(state.available)}</span>
        <button
          type="button"
          className="rounded bg-emerald-700 px-3 py-1 font-semibold text-white hover:bg-emerald-800"
          onClick={() => watch.reloadNow()}
        >
          {UPD_TEXTS.updateNow}
        </button>
        <button
          type="button"
          aria-label={UPD_TEXTS.dismissLabel}
          title={UPD_TEXTS.dismissLabel}
          className="rounded px-2 text-lg leading-none hover:bg-emerald-100"
          onClick={() => watch.dismiss()}
        >
          {UPD_TEXTS.dismiss}
        </button>
      </div>
      {state.note ? <p className="mt-1 text-xs">{state.note}</p> : null}
    </div>
  );
}
