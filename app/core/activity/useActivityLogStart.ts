// The main screen's part in the activity log: sentences count from the moment it shows, the
// login is written once per logged-in user it shows for, and the logout before the gate acts.
import { useEffect, useRef } from "react";
import { setExportActivityLog } from "../handover/handover";
import { currentUser, type PermissionUser } from "../permissions";
import { LOGOUT_ACTIVITY_EVENT } from "../shell/MoreScreen";
import { log, startActivityLog } from "./log";

export const LOGIN_SENTENCE = "تسجيل دخول";
export const LOGOUT_SENTENCE = "تسجيل خروج";

export function useActivityLogStart(ready: boolean, user: PermissionUser | null): void {
  const loggedInFor = useRef<string | null>(null);

  useEffect(() => {
    if (!ready) return;
    startActivityLog();
    setExportActivityLog(log);
  }, [ready]);

  useEffect(() => {
    if (!user) loggedInFor.current = null;
    if (!ready || !user || loggedInFor.current === user.id) return;
    loggedInFor.current = user.id;
    log(LOGIN_SENTENCE);
  }, [ready, user]);

  useEffect(() => {
    const onLogout = () => {
      if (currentUser()) log(LOGOUT_SENTENCE);
    };
    window.addEventListener(LOGOUT_ACTIVITY_EVENT, onLogout);
    return () => window.removeEventListener(LOGOUT_ACTIVITY_EVENT, onLogout);
  }, []);
}
