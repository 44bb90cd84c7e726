// openNURBS toolkit: the subset this system uses (meshes, points, arrays,
// colours, transformations and the 3DM archive writer).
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
#include "opennurbs_archive.h"
