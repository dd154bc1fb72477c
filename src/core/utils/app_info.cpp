#include "core/utils/app_info.h"
