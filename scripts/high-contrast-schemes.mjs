// Computes the two seeded high-contrast colour schemes with the Material 3
// dynamic colour algorithm (fidelity variant, contrast level 1.0) and prints
// them in the form of src/core/theme/high_contrast_schemes.cpp.
// With --check FILE it compares the kept constants against the algorithm and
// exits 1 on any difference.
//
// Needs the npm package @material/material-color-utilities (0.3.0); point
// NODE_PATH at the node_modules folder that holds it. Exit code 77 when the
// package is missing, so a test runner can skip.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
let mcu;
try {
  const searchPaths = (process.env.NODE_PATH || '').split(path.delimiter).filter(Boolean);
  const entry = require.resolve('@material/material-color-utilities', { paths: searchPaths });
  mcu = await import(entry);
} catch {
  console.error('high-contrast-schemes: @material/material-color-utilities not found');
  process.exit(77);
}
const { Hct, SchemeFidelity, MaterialDynamicColors } = mcu;

// The roles of a colour scheme, in the order the theme keeps them.
const roles = [
  'primary', 'onPrimary', 'primaryContainer', 'onPrimaryContainer',
  'secondary', 'onSecondary', 'secondaryContainer', 'onSecondaryContainer',
  'tertiary', 'onTertiary', 'tertiaryContainer', 'onTertiaryContainer',
  'error', 'onError', 'errorContainer', 'onErrorContainer',
  'surface', 'onSurface', 'surfaceContainerLowest', 'surfaceContainerLow',
  'surfaceContainer', 'surfaceContainerHigh', 'surfaceContainerHighest',
  'onSurfaceVariant', 'outline', 'outlineVariant', 'shadow', 'scrim',
  'inverseSurface', 'onInverseSurface', 'inversePrimary', 'surfaceTint',
];
const dynamicName = { onInverseSurface: 'inverseOnSurface' };

function scheme(seed, dark) {
  const s = new SchemeFidelity(Hct.fromInt(seed), dark, 1.0);
  return roles.map((role) => {
    const argb = MaterialDynamicColors[dynamicName[role] || role].getArgb(s) >>> 0;
    return [role, argb.toString(16).toUpperCase().padStart(8, '0')];
  });
}

const schemes = { light: scheme(0xFF1D4ED8, false), dark: scheme(0xFF93C5FD, true) };

if (process.argv[2] === '--check') {
  const source = readFileSync(process.argv[3], 'utf8');
  let differences = 0;
  for (const [name, values] of Object.entries(schemes)) {
    const block = source.match(new RegExp(`// ${name}\\n([\\s\\S]*?)\\n\\s*\\}`));
    if (!block) { console.error(`no ${name} block`); process.exit(1); }
    for (const [role, hex] of values) {
      const kept = block[1].match(new RegExp(`0x([0-9A-F]{8}), // ${role}\\b`));
      if (!kept || kept[1] !== hex) {
        console.error(`${name} ${role}: kept ${kept ? kept[1] : 'nothing'}, algorithm ${hex}`);
        differences += 1;
      }
    }
  }
  console.log(differences === 0 ? 'high-contrast schemes match the algorithm' : `${differences} differences`);
  process.exit(differences === 0 ? 0 : 1);
}
for (const [name, values] of Object.entries(schemes)) {
  console.log(`// ${name}`);
  for (const [role, hex] of values) console.log(`0x${hex}, // ${role}`);
}
