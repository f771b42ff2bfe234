// The main screen: opens the shared record sets, waits for them, then shows one screen at a
// time inside the frame, with the back stack, shortcuts, the toast and error capture.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useActivityLogStart } from "../activity/useActivityLogStart";
import { androidBridge } from "../bridge";
import { UpdateBar } from "../UpdateBar";
import { PREFS_EVENT, PREFS_KEY, readPrefs } from "../appearance/theme";
import { useCurrentUser, userMay } from "../permissions";
import { BackEntriesContext, type BackEntries } from "../ui/backEntry";
import { ToastLine } from "../ui/Toast";
import { toast } from "../ui/toast";
import { BackStack } from "./backStack";
import { ShellContext, type ShellApi } from "./context";
import {
  ERRORS_KEY,
  ERROR_TOAST,
  ErrorThrottle,
  errorEventText,
  readErrors,
  rejectionText,
  withError,
  type ErrorRecord,
} from "./errorCapture";
import { Header, HubStrip, SideNav, TabBar } from "./frame";
import { allowedTest, hubStrip, shownScreen, sideNavigation, tabBar } from "./navigation";
import { PRODUCT_NAME } from "./product";
import { firstScreen } from "./recovery";
import { breadcrumbOf, isRegistered, screenElement } from "./screens";
import { Subtitle, mainScreenHooks } from "./mainScreenParts";
import { useSharedReady } from "./shared";
import { shortcutFor, takesTyping } from "./shortcuts";
import { rawGet, useStoreKey } from "./storage";

export const READY_EVENT = "kv-ready";
export const LOADING_TEXT = "جاري التحميل…";
const BACK_POLL_MS = 300;

// One stack per page load: history states outlive a redraw of the main screen.
let pageStack: BackStack | null = null;

function backStack(): BackStack {
  if (!pageStack) {
    const phone = androidBridge() as { exit?: () => void } | undefined;
    pageStack = new BackStack(
      {
        push: () => history.pushState({ kv: Date.now() }, ""),
        back: () => history.back(),
      },
      phone ? { exit: () => phone.exit?.() } : null,
      toast,
    );
  }
  return pageStack;
}

// Errors are recorded at most once per quiet period across redraws of the main screen.
const throttle = new ErrorThrottle();

function usePrefs() {
  const [prefs, setPrefs] = useState(() => readPrefs(rawGet(PREFS_KEY)));
  useEffect(() => {
    const reread = () => setPrefs(readPrefs(rawGet(PREFS_KEY)));
    window.addEventListener(PREFS_EVENT, reread);
    return () => window.removeEventListener(PREFS_EVENT, reread);
  }, []);
  return prefs;
}

export function MainScreen() {
  const ready = useSharedReady();
  // Registered at module load, so every draw calls the same hooks in the same order.
  for (const hook of mainScreenHooks()) hook();
  const user = useCurrentUser();
  const prefs = usePrefs();
  const [storedErrors, setErrors] = useStoreKey<unknown>(ERRORS_KEY, []);
  const errors = useMemo(() => readErrors(storedErrors), [storedErrors]);
  const [requested, setRequested] = useState(firstScreen);
  const [canBack, setCanBack] = useState(false);
  const searchRef = useRef<HTMLInputElement>(null);
  const stack = backStack();
  useActivityLogStart(ready, user);

  const allowed = useMemo(
    () => allowedTest({ registered: isRegistered, may: (g) => userMay(user, g), off: prefs.off }),
    [user, prefs.off],
  );
  const shown = shownScreen(requested, allowed);
  const shownRef = useRef(shown);
  useEffect(() => {
    shownRef.current = shown;
    window.scrollTo?.(0, 0);
  }, [shown]);

  const navigate = useCallback(
    (id: string) => {
      const previous = shownRef.current;
      if (shownScreen(id, allowed) === previous) return;
      stack.push(() => setRequested(previous));
      shownRef.current = id;
      setRequested(id);
    },
    [allowed, stack],
  );

  // History pops drive the back stack; its entries outlive nothing drawn by this screen.
  useEffect(() => {
    const onPop = () => stack.onPop(Date.now());
    window.addEventListener("popstate", onPop);
    const poll = setInterval(() => setCanBack(stack.canGoBack()), BACK_POLL_MS);
    return () => {
      window.removeEventListener("popstate", onPop);
      clearInterval(poll);
      stack.abandonAll();
    };
  }, [stack]);

  // Keyboard shortcuts and the mouse's back button.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const shortcut = shortcutFor(event, takesTyping(event.target));
      if (!shortcut) return;
      if (shortcut.kind === "search") {
        const input = searchRef.current;
        if (!input) return;
        event.preventDefault();
        input.focus();
        if (shortcut.select) input.select();
      } else if (shortcut.kind === "back") {
        event.preventDefault();
        stack.press(Date.now());
      } else {
        const links = document.querySelectorAll<HTMLElement>(
          "[data-nav-group='first'] [data-nav-link]",
        );
        const link = links[shortcut.index];
        if (!link) return;
        event.preventDefault();
        link.click();
      }
    };
    const onMouse = (event: MouseEvent) => {
      if (event.button !== 3) return;
      event.preventDefault();
      stack.press(Date.now());
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("mouseup", onMouse);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mouseup", onMouse);
    };
  }, [stack]);

  // Uncaught errors while the main screen is shown.
  useEffect(() => {
    const capture = (text: string) => {
      try {
        const record = throttle.take(text, Date.now());
        if (!record) return;
        setErrors((list: unknown) => withError(readErrors(list), record));
        toast(ERROR_TOAST);
      } catch {
        // the capture must never fail itself
      }
    };
    const onError = (event: ErrorEvent) => capture(errorEventText(event.error, event.message));
    const onRejection = (event: PromiseRejectionEvent) => capture(rejectionText(event.reason));
    window.addEventListener("error", onError);
    window.addEventListener("unhandledrejection", onRejection);
    return () => {
      window.removeEventListener("error", onError);
      window.removeEventListener("unhandledrejection", onRejection);
    };
  }, [setErrors]);

  useEffect(() => {
    if (!ready) return;
    document.documentElement.dataset.ready = "1";
    window.dispatchEvent(new Event(READY_EVENT));
  }, [ready]);

  const backEntries = useMemo<BackEntries>(
    () => ({
      push: (close) => stack.push(close),
      drop: (handle) => stack.drop(handle as Parameters<BackStack["drop"]>[0]),
    }),
    [stack],
  );
  const clearErrors = useCallback(() => setErrors([] as ErrorRecord[]), [setErrors]);
  const tabs = useMemo(() => tabBar(prefs.bar, allowed), [prefs.bar, allowed]);
  const tabTargets = useMemo(() => tabs.map((tab) => tab.target), [tabs]);
  const api = useMemo<ShellApi>(
    () => ({ current: shown, navigate, allowed, tabTargets, errors, clearErrors }),
    [shown, navigate, allowed, tabTargets, errors, clearErrors],
  );

  const subtitle = user ? `${PRODUCT_NAME} · ${user.name}` : ready ? <Subtitle /> : PRODUCT_NAME;
  const groups = sideNavigation(allowed);
  const strip = hubStrip(shown, allowed);

  return (
    <ShellContext.Provider value={api}>
      <BackEntriesContext.Provider value={backEntries}>
        <div className="flex min-h-full flex-col" data-screen={shown}>
          <Header
            ref={searchRef}
            subtitle={subtitle}
            breadcrumb={shown === "more" ? "المزيد" : breadcrumbOf(shown)}
            canBack={canBack}
            onBack={() => stack.press(Date.now())}
            showSearch={userMay(user, "parties") || userMay(user, "inv")}
            showWarehouse={allowed("wh")}
            allowed={allowed}
            navigate={navigate}
          />
          <div className="print:hidden">
            <UpdateBar active={ready} />
            <ToastLine />
          </div>
          <div className="flex flex-1">
            <SideNav groups={groups} current={shown} navigate={navigate} />
            <main className="min-w-0 flex-1 px-3 pt-4 pb-24 sm:px-6 sm:pt-6 md:pb-10 print:p-0">
              <div className="mx-auto w-full max-w-6xl print:max-w-none">
                <HubStrip links={strip} current={shown} navigate={navigate} />
                {!ready ? (
                  <div className="py-24 text-center text-lg text-mute" data-testid="loading">
                    {LOADING_TEXT}
                  </div>
                ) : (
                  screenElement(shown)
                )}
              </div>
            </main>
          </div>
          <TabBar tabs={tabs} current={shown} navigate={navigate} />
        </div>
      </BackEntriesContext.Provider>
    </ShellContext.Provider>
  );
}
