// The update bar above every screen while a newer installed bundle is known.
import { useEffect, useSyncExternalStore } from "react";
import { Button } from "./ui/Button";
import { UPD_TEXTS, type UpdateWatch, barText, barVisible, updateWatch } from "./updates";

export function useUpdateState(watch: UpdateWatch) {
  return useSyncExternalStore(watch.subscribe, watch.getState, watch.getState);
}

/** `active` turns true once the stores have loaded; the watch starts then, once per page. */
export function UpdateBar({
  active,
  watch = updateWatch(),
}: {
  active: boolean;
  watch?: UpdateWatch;
}) {
  const state = useUpdateState(watch);
  useEffect(() => {
    if (active) watch.start();
  }, [active, watch]);
  if (!barVisible(state)) return null;
  return (
    <div
      role="status"
      data-testid="update-bar"
      className="border-b border-emerald-600/25 bg-emerald-50 px-4 py-2 text-emerald-950"
    >
      <div className="mx-auto flex w-full max-w-6xl flex-wrap items-center gap-3">
        <span className="min-w-0 flex-1 font-semibold">{barText(state.available)}</span>
        <Button variant="primary" size="sm" onClick={() => watch.reloadNow()}>
          {UPD_TEXTS.updateNow}
        </Button>
        <Button
          variant="ghost"
          size="sm"
          aria-label={UPD_TEXTS.dismissLabel}
          title={UPD_TEXTS.dismissLabel}
          onClick={() => watch.dismiss()}
        >
          {UPD_TEXTS.dismiss}
        </Button>
      </div>
      {state.note ? <p className="mx-auto mt-1 w-full max-w-6xl text-sm">{state.note}</p> : null}
    </div>
  );
}
