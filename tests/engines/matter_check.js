// SPDX-License-Identifier: MIT
// Loads quorvane-outline's Matter.js export with Matter's own Bodies.fromVertices and prints
// what Matter made of it: the parts, whether each is convex, their area, and which of the
// points given are inside a part, as JSON.
//   node matter_check.js EXPORT.json POINTS.json
'use strict';
const fs = require('fs');
const Matter = require('matter-js');

const sets = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const points = JSON.parse(fs.readFileSync(process.argv[3], 'utf8'));

// Each convex set at its own centre, so that the pieces keep their places (fromVertices puts
// every set it is given at the one position it is asked for), then one body of them all.
// Every vertex kept as given: no collinear points dropped, no area too small.
const pieces = sets.map((set) => {
  const centre = Matter.Vertices.centre(set);
  return Matter.Bodies.fromVertices(centre.x, centre.y, [set], {}, false, 0, 0, 0);
});
const body = Matter.Body.create({ parts: pieces });
const parts = body.parts.length > 1 ? body.parts.slice(1) : [body];

const inside = points.map(([x, y]) =>
  parts.some((part) => Matter.Vertices.contains(part.vertices, { x, y })));
process.stdout.write(JSON.stringify({
  parts: parts.length,
  convex: parts.every((part) => Matter.Vertices.isConvex(part.vertices)),
  area: parts.reduce((sum, part) => sum + Math.abs(Matter.Vertices.area(part.vertices, true)), 0),
  inside,
}) + '\n');
