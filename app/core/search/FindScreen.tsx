// The general search screen "find": one box over every kind of record the user may see.
import { useEffect, useMemo, useRef, useState } from "react";
import { can, useCurrentUser } from "../permissions";
import { useNavigate } from "../shell/context";
import { registerScreen } from "../shell/screens";
import { SearchIcon } from "../shell/icons";
import { Card } from "../ui/Card";
import { FIND_SHOWN, runFind } from "./find";
import { registerScreenPlaces } from "./screenSearch";

export const FIND_PLACEHOLDER = "ابحث: اسم عميل، رقم فاتورة، بيع، شراء، توريد، دفعة، مبلغ";
const DEBOUNCE_MS = 120;

export function noFindHit(query: string): string {
  return `مفيش نتائج لـ "${query}".`;
}

type Recognition = { lang: string; onresult: (event: unknown) => void; start(): void };

/** The engine's speech recognition, when it has one. */
function speechRecognition(): (new () => Recognition) | undefined {
  const w = window as unknown as {
    SpeechRecognition?: new () => Recognition;
    webkitSpeechRecognition?: new () => Recognition;
  };
  return w.SpeechRecognition ?? w.webkitSpeechRecognition;
}

function VoiceButton({ onText }: { onText: (text: string) => void }) {
  const Speech = speechRecognition();
  if (!Speech) return null;
  const listen = () => {
    const recognition = new Speech();
    recognition.lang = "ar-EG";
    recognition.onresult = (event) => {
      const results = (event as { results?: ArrayLike<ArrayLike<{ transcript: string }>> }).results;
      const text = results?.[0]?.[0]?.transcript;
      if (text) onText(text);
    };
    recognition.start();
  };
  return (
    <button
      type="button"
      onClick={listen}
      aria-label="بحث بالصوت"
      className="rounded-lg px-2 py-1 text-kv hover:bg-kv-l"
    >
      🎤
    </button>
  );
}

export function FindScreen() {
  useCurrentUser();
  const navigate = useNavigate();
  const input = useRef<HTMLInputElement>(null);
  const [query, setQuery] = useState("");
  const [searched, setSearched] = useState("");
  useEffect(() => input.current?.focus(), []);
  useEffect(() => {
    const timer = setTimeout(() => setSearched(query), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [query]);
  const results = useMemo(() => runFind(searched, can), [searched]);
  const q = searched.trim();
  return (
    <div className="flex flex-col gap-5" data-testid="find-screen" data-kv-search="">
      <label className="flex h-12 items-center gap-3 rounded-2xl border border-line bg-card px-4 shadow-xs focus-within:border-kv focus-within:ring-3 focus-within:ring-kv/15">
        <SearchIcon className="text-mute" />
        <input
          ref={input}
          type="search"
          value={query}
          data-testid="find-input"
          onChange={(event) => setQuery(event.target.value)}
          placeholder={FIND_PLACEHOLDER}
          className="min-w-0 flex-1 bg-transparent text-base outline-none placeholder:text-mute/80"
        />
        <VoiceButton onText={setQuery} />
      </label>
      {q && results.length === 0 && (
        <p className="rounded-xl border border-dashed border-line px-4 py-6 text-center text-mute">
          {noFindHit(q)}
        </p>
      )}
      {results.map(({ group, count, rows }) => (
        <Card key={group.id} title={`${group.title} (${count})`}>
          <ul className="divide-y divide-line" data-find-group={group.id}>
            {rows.map((row) => (
              <li key={row.key}>
                <button
                  type="button"
                  onClick={() => row.open?.(navigate)}
                  className="flex w-full items-baseline justify-between gap-3 py-2 text-start hover:bg-kv-l/50"
                >
                  <span className="min-w-0">
                    <span className="font-semibold" {...(row.data ? { "data-nolang": "" } : {})}>
                      {row.title}
                    </span>
                    {row.who && (
                      <span className="ms-2 text-sm text-mute" data-nolang="">
                        {row.who}
                      </span>
                    )}
                    {row.detail && <span className="ms-2 text-sm text-mute">{row.detail}</span>}
                  </span>
                  {row.figure && <span className="num shrink-0 text-sm">{row.figure}</span>}
                </button>
              </li>
            ))}
          </ul>
          {count > FIND_SHOWN && (
            <p className="mt-2 text-sm text-mute">
              وفيه {count - FIND_SHOWN} نتيجة كمان. اكتب كلمة أدق.
            </p>
          )}
        </Card>
      ))}
    </div>
  );
}

registerScreen("find", FindScreen);
registerScreenPlaces("find", { keywords: "بحث دور" });
