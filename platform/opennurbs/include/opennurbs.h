// openNURBS toolkit: the subset this system uses (meshes, points, arrays,
// colours, transformations, planes, circles, arcs, ellipses, lines,
// polylines, the curve and surface classes, object attributes and the 3DM
// archive writer).
#pragma once

#include "opennurbs_system.h"
#include "opennurbs_array.h"
#include "opennurbs_point.h"
#include "opennurbs_color.h"
#include "opennurbs_xform.h"
#include "opennurbs_bounding_box.h"
#include "opennurbs_textlog.h"
#include "opennurbs_object.h"
#include "opennurbs_mesh.h"
#include "opennurbs_line.h"
#include "opennurbs_plane.h"
#include "opennurbs_circle.h"
#include "opennurbs_arc.h"
#include "opennurbs_ellipse.h"
#include "opennurbs_polyline.h"
#include "opennurbs_pointgeometry.h"
#include "opennurbs_curve.h"
#include "opennurbs_linecurve.h"
#include "opennurbs_arccurve.h"
#include "opennurbs_nurbscurve.h"
#include "opennurbs_polylinecurve.h"
#include "opennurbs_polycurve.h"
#include "opennurbs_nurbssurface.h"
#include "opennurbs_3dm_attributes.h"
#include "opennurbs_instance.h"
#include "opennurbs_archive.h"
