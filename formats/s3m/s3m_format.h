// The S3M entry of the format registry.
#pragma once

#include "module/module_format.h"

extern const ModuleFormat S3MFormat;
