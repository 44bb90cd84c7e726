// Reads the archives written by onurbs_write_peer_files with rhino3dm
// (openNURBS compiled to WebAssembly) and compares them with the manifest.
// Usage: node read_with_rhino3dm.js <writer executable> <output folder>
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const rhino3dmFactory = require('./load_rhino3dm')();

const [writer, outDir] = process.argv.slice(2);
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });
execFileSync(writer, [outDir], { stdio: 'inherit' });
const manifest = JSON.parse(fs.readFileSync(path.join(outDir, 'manifest.json'), 'utf8'));

rhino3dmFactory().then((rhino) => {
  let passed = 0;
  let failed = 0;
  for (const entry of manifest) {
    const problems = [];
    const expect = (ok, what) => { if (!ok) problems.push(what); };
    const file = rhino.File3dm.fromByteArray(new Uint8Array(fs.readFileSync(path.join(outDir, entry.file))));
    if (!file) {
      problems.push('openNURBS could not read the archive');
    } else {
      const objects = file.objects();
      expect(objects.count === 1, `object count ${objects.count}, expected 1`);
      const mesh = objects.count > 0 ? objects.get(0).geometry() : null;
      if (!mesh || mesh.constructor.name !== 'Mesh') {
        problems.push(`object is ${mesh && mesh.constructor.name}, expected Mesh`);
      } else {
        const V = mesh.vertices();
        const F = mesh.faces();
        expect(V.count === entry.vertices, `vertex count ${V.count}, expected ${entry.vertices}`);
        expect(F.count === entry.faces, `face count ${F.count}, expected ${entry.faces}`);
        expect(mesh.normals().count === entry.normals, `normal count ${mesh.normals().count}, expected ${entry.normals}`);
        expect(mesh.vertexColors().count === entry.colors,
               `colour count ${mesh.vertexColors().count}, expected ${entry.colors}`);
        for (const [i, x, y, z] of entry.sampleVertices) {
          const p = V.get(i);
          expect(p[0] === x && p[1] === y && p[2] === z,
                 `vertex ${i} is ${JSON.stringify(p)}, expected ${[x, y, z]}`);
        }
        // openNURBS keeps the doubles only where they round to the floats it
        // read; a brep made from the mesh takes its vertices from them.
        expect(V.useDoublePrecisionVertices === entry.doubles,
               `double-precision vertices ${V.useDoublePrecisionVertices}, expected ${entry.doubles}`);
        if (entry.sampleDoubles.length > 0 && entry.faces <= 2000) {
          const brepVertices = rhino.Brep.createFromMesh(mesh, true).vertices();
          const locations = [];
          for (let k = 0; k < brepVertices.count; k++) locations.push(brepVertices.get(k).location);
          for (const p of entry.sampleDoubles) {
            expect(locations.some((q) => q[0] === p[0] && q[1] === p[1] && q[2] === p[2]),
                   `no brep vertex at the double ${p}`);
          }
        }
        for (const [i, ...vi] of entry.sampleFaces) {
          const f = F.get(i);
          expect(JSON.stringify(Array.from(f)) === JSON.stringify(vi), `face ${i} is ${JSON.stringify(f)}, expected ${vi}`);
        }
        if (entry.sampleColor) {
          const [i, r, g, b] = entry.sampleColor;
          const c = mesh.vertexColors().get(i);
          expect(c.r === r && c.g === g && c.b === b, `colour ${i} is ${JSON.stringify(c)}, expected ${[r, g, b]}`);
        }
      }
    }
    if (problems.length === 0) {
      passed++;
      console.log(`ok   ${entry.file} (version ${entry.version}, ${entry.vertices} vertices, ${entry.faces} faces)`);
    } else {
      failed++;
      console.log(`FAIL ${entry.file}: ${problems.join('; ')}`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
});
