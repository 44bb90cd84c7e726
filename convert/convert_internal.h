#pragma once
// What the conversion module's readers and writers share: the host-object
// guards of the utilities, for the sub-objects they read and the new
// entities they append.
#include "convert.h"
#include "object_guards.h"
