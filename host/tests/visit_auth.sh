#!/bin/sh
# Stands in for the user's browser during sign-in tests: it visits the authorisation address
# and follows the redirect to the loopback listener, as a browser would.
#   KV_VISIT_LOG   file that receives the address it was asked to open
#   KV_VISIT_PAGE  file that receives the final page with its headers
#   KV_VISIT_MODE  "ignore" to open nothing (a user who closed the browser)
url="$1"
if [ -n "$KV_VISIT_LOG" ]; then
  printf '%s' "$url" > "$KV_VISIT_LOG.part" && mv "$KV_VISIT_LOG.part" "$KV_VISIT_LOG"
fi
[ "$KV_VISIT_MODE" = "ignore" ] && exit 0
# Browsers ask for an icon first; that request must not end the sign-in.
port=$(printf '%s' "$url" | sed -n 's/.*redirect_uri=http%3A%2F%2F127\.0\.0\.1%3A\([0-9]*\).*/\1/p')
if [ -n "$port" ]; then
  curl -s --noproxy '*' --max-time 5 -o /dev/null "http://127.0.0.1:$port/favicon.ico"
fi
page="${KV_VISIT_PAGE:-$(mktemp)}"
curl -s -i -L --noproxy '*' --max-time 10 -o "$page.part" "$url"
mv "$page.part" "$page"
