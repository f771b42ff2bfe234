// Code 128 with code set B, for printed shelf labels: start B, one value per character (its
// code − 32), the checksum (104 + Σ value × position) mod 103, and the stop symbol.

// Bar and space widths of the 107 symbols, in modules; symbol 106 (stop) has seven elements.
const PATTERNS = [
  "212222",
  "222122",
  "222221",
  "121223",
  "121322",
  "131222",
  "122213",
  "122312",
  "132212",
  "221213",
  "221312",
  "231212",
  "112232",
  "122132",
  "122231",
  "113222",
  "123122",
  "123221",
  "223211",
  "221132",
  "221231",
  "213212",
  "223112",
  "312131",
  "311222",
  "321122",
  "321221",
  "312212",
  "322112",
  "322211",
  "212123",
  "212321",
  "232121",
  "111323",
  "131123",
  "131321",
  "112313",
  "132113",
  "132311",
  "211313",
  "231113",
  "231311",
  "112133",
  "112331",
  "132131",
  "113123",
  "113321",
  "133121",
  "313121",
  "211331",
  "231131",
  "213113",
  "213311",
  "213131",
  "311123",
  "311321",
  "331121",
  "312113",
  "312311",
  "332111",
  "314111",
  "221411",
  "431111",
  "111224",
  "111422",
  "121124",
  "121421",
  "141122",
  "141221",
  "112214",
  "112412",
  "122114",
  "122411",
  "142112",
  "142211",
  "241211",
  "221114",
  "413111",
  "241112",
  "134111",
  "111242",
  "121142",
  "121241",
  "114212",
  "124112",
  "124211",
  "411212",
  "421112",
  "421211",
  "212141",
  "214121",
  "412121",
  "111143",
  "111341",
  "131141",
  "114113",
  "114311",
  "411113",
  "411311",
  "113141",
  "114131",
  "311141",
  "411131",
  "211412",
  "211214",
  "211232",
  "2331112",
];

const START_B = 104;
const STOP = 106;

/** Whether every character is printable ASCII (32–126), so code set B can carry the text. */
export function encodable(text: string): boolean {
  return (
    text.length > 0 && [...text].every((ch) => ch.charCodeAt(0) >= 32 && ch.charCodeAt(0) <= 126)
  );
}

export function checksum(text: string): number {
  let sum = START_B;
  [...text].forEach((ch, i) => (sum += (ch.charCodeAt(0) - 32) * (i + 1)));
  return sum % 103;
}

/** The symbol values from start to stop; null when the text cannot be encoded. */
export function symbols(text: string): number[] | null {
  if (!encodable(text)) return null;
  return [START_B, ...[...text].map((ch) => ch.charCodeAt(0) - 32), checksum(text), STOP];
}

/** Module widths alternating bar, space, bar… from the start symbol through the stop. */
export function widths(text: string): number[] | null {
  const values = symbols(text);
  if (!values) return null;
  return values.flatMap((value) => [...PATTERNS[value]!].map(Number));
}

export const QUIET = 10;
export const BAR_HEIGHT = 50;

/** The bars as an SVG image: 50 units high with a 10-unit quiet zone on each side. */
export function barcodeSvg(text: string): string | null {
  const w = widths(text);
  if (!w) return null;
  let x = QUIET;
  let rects = "";
  w.forEach((width, i) => {
    if (i % 2 === 0)
      rects += `<rect x="${x}" y="0" width="${width}" height="${BAR_HEIGHT}" fill="#000" stroke="none"/>`;
    x += width;
  });
  const total = x + QUIET;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${total} ${BAR_HEIGHT}" ` +
    `width="${total * 2}" height="${BAR_HEIGHT * 2}" shape-rendering="crispEdges">` +
    `<rect x="0" y="0" width="${total}" height="${BAR_HEIGHT}" fill="#fff" stroke="none"/>${rects}</svg>`
  );
}
