// The MOD entry of the format registry.
#pragma once

#include "module/module_format.h"

extern const ModuleFormat MODFormat;
