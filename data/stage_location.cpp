#include "data/stage_location.h"
