// The health screen's list of errors the shell captured.
import { interfaceLocale } from "../appearance/locale";
import { useShell } from "../shell/context";
import { Button } from "../ui/Button";
import { Card } from "../ui/Card";

const SHOWN = 15;

function localTime(t: number): string {
  return new Date(t).toLocaleString(interfaceLocale(), {
    dateStyle: "short",
    timeStyle: "medium",
  });
}

export function ErrorLogSection() {
  const { errors, clearErrors } = useShell();
  return (
    <Card title={`أخطاء حصلت في البرنامج (${errors.length})`} className="flex flex-col">
      {errors.length === 0 ? (
        <p className="text-mute" data-testid="no-errors">
          ما حصلش أي خطأ اتسجل.
        </p>
      ) : (
        <>
          <ol
            className="divide-y divide-line rounded-xl border border-line"
            data-testid="error-list"
          >
            {errors.slice(0, SHOWN).map((record, i) => (
              <li
                key={`${record.t}-${i}`}
                className="flex flex-col gap-1 px-4 py-2.5 sm:flex-row sm:gap-4"
              >
                <span className="num shrink-0 text-sm text-mute">{localTime(record.t)}</span>
                <span dir="auto" className="min-w-0 text-sm break-words text-ink">
                  {record.m}
                </span>
              </li>
            ))}
          </ol>
          <p className="mt-3 text-sm text-mute">
            لو متكرر، صوّر الشاشة دي وابعتها. بياناتك ما بتتأثرش بالخطأ ده لوحده.
          </p>
          <div className="mt-3">
            <Button size="sm" onClick={clearErrors}>
              امسح سجل الأخطاء
            </Button>
          </div>
        </>
      )}
    </Card>
  );
}
