import { useEffect, useState } from "react";

/** The time, moved on every minute: labels like "النهاردة" and "متأخر" follow the clock. */
export function useMinute(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 60_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}
