// Asks openNURBS itself (rhino3dm) the questions curve_answers answered
// with this system's openNURBS and compares: the x axis of a plane made from
// a normal (openNURBS takes it from ON_3dVector::PerpendicularTo, which
// rhino3dm shows as the second axis of a line's frame: the unit vector
// perpendicular to the tangent that PerpendicularTo gives),
// clamped uniform knots, the NURBS forms of circles and arcs, the closed and
// periodic tests and points of NURBS curves, the closed test of polylines,
// and the domains of line, arc and polyline curves.
// Usage: node compare_curves_with_rhino3dm.js <curve_answers executable>
//
// rhino3dm is a later openNURBS than the one this system follows, whose
// zero tolerance was 1e-12 where the later one's is 2^-32: the inputs keep
// clear of the difference.
'use strict';
const { execFileSync } = require('child_process');

const rhino3dmFactory = require('./load_rhino3dm')();

const ours = JSON.parse(execFileSync(process.argv[2], { encoding: 'utf8' }));
const problems = [];
const near = (a, b, tol) => a.length === b.length && a.every((x, i) => Math.abs(x - b[i]) <= tol);
const check = (ok, what) => { if (!ok) problems.push(what); };

function nurbsOf(rhino, entry) {
  const c = new rhino.NurbsCurve(3, entry.rational, entry.order, entry.cvs.length);
  entry.cvs.forEach((p, i) => c.points().set(i, p));
  entry.knots.forEach((k, i) => c.knots().set(i, k));
  return c;
}

function sameNurbs(rhino, what, theirs, entry, tol) {
  const points = theirs.points();
  check(theirs.order === entry.order, `${what}: order ${entry.order}, openNURBS ${theirs.order}`);
  check(points.count === entry.cvs.length, `${what}: ${entry.cvs.length} control points, openNURBS ${points.count}`);
  for (let i = 0; i < Math.min(points.count, entry.cvs.length); i++)
    check(near(Array.from(points.get(i)), entry.cvs[i], tol),
          `${what}: control point ${i} ${JSON.stringify(entry.cvs[i])}, openNURBS ${JSON.stringify(points.get(i))}`);
  check(near(theirs.knots().toList(), entry.knots, tol),
        `${what}: knots ${JSON.stringify(entry.knots)}, openNURBS ${JSON.stringify(theirs.knots().toList())}`);
}

rhino3dmFactory().then((rhino) => {
  for (const { normal, x } of ours.planes) {
    const frame = new rhino.LineCurve([0, 0, 0], normal).frameAt(0.5)[1];
    check(near(frame.yAxis, x, 1e-15), `plane for ${normal}: x ${x}, openNURBS ${frame.yAxis}`);
  }
  for (const entry of ours.clamped)
    sameNurbs(rhino, `clamped degree ${entry.degree}`, rhino.NurbsCurve.create(false, entry.degree, entry.points),
              entry, 0);
  ours.nurbs.forEach((entry, n) => {
    const c = nurbsOf(rhino, entry);
    check(c.isValid, `curve ${n}: openNURBS finds it invalid`);
    check(c.isClosed === entry.closed, `curve ${n}: closed ${entry.closed}, openNURBS ${c.isClosed}`);
    check(c.isPeriodic === entry.periodic, `curve ${n}: periodic ${entry.periodic}, openNURBS ${c.isPeriodic}`);
    for (const [t, ...p] of entry.samples)
      check(near(c.pointAt(t), p, 1e-12 * Math.max(1, ...p.map(Math.abs))),
            `curve ${n}: point at ${t} ${p}, openNURBS ${c.pointAt(t)}`);
  });
  for (const entry of ours.circles) {
    const theirs = new rhino.Circle(entry.center, entry.radius).toNurbsCurve();
    sameNurbs(rhino, `circle ${entry.radius}`, theirs, entry, 1e-15 * Math.max(1, ...entry.center.map(Math.abs)));
    sameNurbs(rhino, `ellipse ${entry.radius}`, theirs, entry.ellipse, 1e-15 * Math.max(1, ...entry.center.map(Math.abs)));
  }
  for (const entry of ours.arcs) {
    const arc = new rhino.Arc(new rhino.Circle(entry.center, entry.radius), entry.angle);
    sameNurbs(rhino, `arc ${entry.angle}`, rhino.NurbsCurve.createFromArc(arc), entry, 1e-14);
  }
  for (const entry of ours.polylines) {
    const closed = rhino.Polyline.createFromPoints(entry.points).isClosed;
    check(closed === entry.closed, `polyline ${JSON.stringify(entry.points)}: closed ${entry.closed}, openNURBS ${closed}`);
  }
  const d = ours.domains;
  const arc = new rhino.Arc(new rhino.Circle([1, 0, 0], 2), 1.0);
  const domains = {
    line: new rhino.LineCurve([0, 0, 0], [3, 4, 0]).domain,
    pointLine: new rhino.LineCurve([1, 1, 1], [1, 1, 1]).domain,
    arc: rhino.ArcCurve.createFromArc(arc).domain,
    circle: rhino.ArcCurve.createFromCircle(new rhino.Circle([1, 0, 0], 2)).domain,
    polyline: new rhino.PolylineCurve([[0, 0, 0], [1, 0, 0], [1, 1, 0]]).domain,
  };
  for (const name of Object.keys(domains))
    check(near(domains[name], d[name], 1e-14), `${name} curve: domain ${d[name]}, openNURBS ${domains[name]}`);

  for (const p of problems) console.log('FAIL ' + p);
  console.log(problems.length === 0 ? 'all answers agree with openNURBS' : `${problems.length} disagreements`);
  process.exit(problems.length === 0 ? 0 : 1);
});
