// Prints what openNURBS itself (npm rhino3dm) reads from a 3DM file, as JSON:
// the archive version, the object count and, for the first object, its type,
// vertex and face counts and bounding box.
'use strict';
const fs = require('fs');
require('rhino3dm')().then((rhino) => {
  const file = rhino.File3dm.fromByteArray(new Uint8Array(fs.readFileSync(process.argv[2])));
  if (!file) {
    console.log(JSON.stringify({ error: 'openNURBS could not read the archive' }));
    return;
  }
  const objects = file.objects();
  const result = { version: file.archiveVersion ?? null, objects: objects.count };
  if (objects.count > 0) {
    const g = objects.get(0).geometry();
    result.type = g.constructor.name;
    if (result.type === 'Mesh') {
      result.vertices = g.vertices().count;
      result.faces = g.faces().count;
      const box = g.getBoundingBox();
      result.min = [box.min[0], box.min[1], box.min[2]];
      result.max = [box.max[0], box.max[1], box.max[2]];
    }
  }
  console.log(JSON.stringify(result));
});
