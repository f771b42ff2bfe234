// Google sign-in client credentials. The host's updater rewrites this object literal inside
// app.js when it installs a bundle, so it has to reach the built script verbatim.
export const OAUTH_CLIENT: { readonly cid: string; readonly sec: string } = {
  cid: __KELVORA_OAUTH_CID__,
  sec: __KELVORA_OAUTH_SEC__,
};
