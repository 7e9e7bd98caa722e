// Outline glyphs on a 24 x 24 grid, drawn with the current text colour.
// Each glyph is a list of path data strings.

const circle = (cx: number, cy: number, r: number) =>
  `M${cx - r} ${cy}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;

/** Eight rays between two radii around the centre. */
const rays = (inner: number, outer: number) => {
  const parts: string[] = [];
  for (let i = 0; i < 8; i++) {
    const a = (i * Math.PI) / 4;
    const [c, s] = [Math.cos(a), Math.sin(a)];
    const p = (n: number) => (Math.round(n * 100) / 100).toString();
    parts.push(`M${p(12 + c * inner)} ${p(12 + s * inner)}L${p(12 + c * outer)} ${p(12 + s * outer)}`);
  }
  return parts.join('');
};

export const GLYPHS = {
  home: ['M3.5 10.5 12 3.5l8.5 7', 'M5.5 9v10.5a1 1 0 0 0 1 1H10v-6h4v6h3.5a1 1 0 0 0 1-1V9'],
  shield: ['M12 3 4.8 5.8v5.6c0 4.5 3 8.2 7.2 9.6 4.2-1.4 7.2-5.1 7.2-9.6V5.8L12 3z'],
  chat: ['M4 6.5A2.5 2.5 0 0 1 6.5 4h11A2.5 2.5 0 0 1 20 6.5v8a2.5 2.5 0 0 1-2.5 2.5H10.5L6 20.5V17A2.5 2.5 0 0 1 4 14.5z'],
  network: [circle(12, 5.5, 2.5), circle(5.5, 18, 2.5), circle(18.5, 18, 2.5), 'M10.8 7.7 6.7 15.8', 'M13.2 7.7l4.1 8.1', 'M8 18h8'],
  supply: ['M12 3 20 7.5v9L12 21l-8-4.5v-9L12 3z', 'M4 7.5l8 4.5 8-4.5', 'M12 12v9', 'M8 5.3l8 4.5'],
  settings: [circle(12, 12, 3.5), rays(6.5, 9.5)],
  collapse: ['M5 5v14', 'M16 7l-5 5 5 5'],
  expand: ['M19 5v14', 'M8 7l5 5-5 5'],
  plus: ['M12 5v14', 'M5 12h14'],
  eye: ['M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z', circle(12, 12, 3)],
  spark: [rays(3, 9)],
  bolt: ['M13 2.5 4.5 13.5H11l-1 8 8.5-11H12l1-8z'],
  check: ['M5 12.5l4.5 4.5L19 7.5'],
  alert: ['M10.3 4.2 2.6 17.5a2 2 0 0 0 1.7 3h15.4a2 2 0 0 0 1.7-3L13.7 4.2a2 2 0 0 0-3.4 0z', 'M12 9.5v4.5', 'M12 17.3v.01'],
  x: ['M6 6l12 12', 'M18 6 6 18'],
  send: ['M4 12h15', 'M13 6l6 6-6 6'],
  stop: ['M8.5 6h7A2.5 2.5 0 0 1 18 8.5v7a2.5 2.5 0 0 1-2.5 2.5h-7A2.5 2.5 0 0 1 6 15.5v-7A2.5 2.5 0 0 1 8.5 6z'],
  camera: [
    'M4 8.5A1.5 1.5 0 0 1 5.5 7h2.3l1.5-2.2h5.4L16.2 7h2.3A1.5 1.5 0 0 1 20 8.5v9a1.5 1.5 0 0 1-1.5 1.5h-13A1.5 1.5 0 0 1 4 17.5z',
    circle(12, 13, 3.2),
  ],
  search: [circle(11, 11, 6), 'M15.5 15.5 20 20'],
  lock: ['M7 10.5h10a2 2 0 0 1 2 2v6a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2v-6a2 2 0 0 1 2-2z', 'M8 10.5V7.5a4 4 0 0 1 8 0v3'],
  pause: ['M9 6v12', 'M15 6v12'],
  play: ['M8 5.5v13l10.5-6.5L8 5.5z'],
  moon: ['M19.5 14.5A8 8 0 1 1 9.5 4.5a6.5 6.5 0 0 0 10 10z'],
  wifi: ['M2.5 9a14 14 0 0 1 19 0', 'M5.5 12.5a9.5 9.5 0 0 1 13 0', 'M8.7 15.9a4.8 4.8 0 0 1 6.6 0', 'M12 19.5v.01'],
  chevron: ['M6 9l6 6 6-6'],
  download: ['M12 4v11', 'M7.5 10.5 12 15l4.5-4.5', 'M4 15.5v3A1.5 1.5 0 0 0 5.5 20h13a1.5 1.5 0 0 0 1.5-1.5v-3'],
  external: ['M14 4h6v6', 'M20 4l-9 9', 'M18 14v4.5a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 4 18.5v-11A1.5 1.5 0 0 1 5.5 6H10'],
} satisfies Record<string, string[]>;

export type GlyphName = keyof typeof GLYPHS;
