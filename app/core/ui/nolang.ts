// English mode translates every Arabic text on the page except inside [data-nolang]. Names the
// user typed must stay as typed, while a name the app made up (a default, a placeholder) is
// interface text and is translated like any other.

/** The attributes that keep an element's text as typed, when it is the user's own. */
export function nolang(own: boolean): { "data-nolang"?: "" } {
  return own ? { "data-nolang": "" } : {};
}
