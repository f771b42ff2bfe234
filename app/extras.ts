// What the page adds before it draws. The product adds nothing; the browser tests' build of
// the tree swaps this module for app/testing/extras.ts.
export function installExtras(): void {}
