#include "toolkit/files.h"
