// The "upd" screen: only the automatic-update section.
import { useEffect } from "react";
import { useUpdateState } from "./UpdateBar";
import { UPD_TEXTS, type UpdateWatch, readyCardText, updateWatch } from "./updates";

export function UpdateSection({ watch = updateWatch() }: { watch?: UpdateWatch }) {
  const state = useUpdateState(watch);
  useEffect(() => watch.sectionOpened(), [watch]);
  return (
    <section data-testid="update-section" className="space-y-3 rounded-lg border bg-white p-4">
      <h2 className="text-lg font-bold">{UPD_TEXTS.sectionTitle}</h2>
      <p className="text-sm text-slate-600">{UPD_TEXTS.explanation}</p>
      {state.available ? (
        <div className="flex items-center gap-3 rounded border border-emerald-300 bg-emerald-50 p-3">
          <span className="flex-1 font-semibold">{readyCardText(state.available)}</span>
          <button
            type="button"
            className="rounded bg-emerald-700 px-3 py-1 font-semibold text-white hover:bg-emerald-800"
            onClick={() => watch.reloadNow()}
          >
            {UPD_TEXTS.updateNow}
          </button>
        </div>
      ) : null}
      <button
        type="button"
        disabled={state.checking}
        className="rounded border px-3 py-1 hover:bg-slate-50 disabled:opacity-60"
        onClick={() => void watch.check()}
      >
        {state.checking ? UPD_TEXTS.checking : UPD_TEXTS.checkButton}
      </button>
      {state.note ? (
        <p data-testid="update-note" className="text-sm">
          {state.note}
        </p>
      ) : null}
    </section>
  );
}

export function UpdatesScreen() {
  return (
    <div className="mx-auto max-w-2xl p-4">
      <UpdateSection />
    </div>
  );
}
