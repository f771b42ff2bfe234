import { useEffect } from "react";

export const READY_EVENT = "kv-ready";

export function App() {
  useEffect(() => {
    document.documentElement.dataset.ready = "1";
    window.dispatchEvent(new Event(READY_EVENT));
  }, []);
  return (
    <main className="flex h-full items-center justify-center bg-slate-50 font-sans text-slate-900">
      <div className="text-center">
        <h1 className="text-4xl font-bold">كلفورا</h1>
        <p data-testid="app-ready" className="mt-3 text-lg text-slate-600">
          جاهز
        </p>
      </div>
    </main>
  );
}
