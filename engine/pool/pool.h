#pragma once
// Reused objects.
//
//   ObjectPool   scene system: hands out and takes back copies of templates (object_pool.h)
#include "engine/pool/object_pool.h"
