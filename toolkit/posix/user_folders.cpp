#include "toolkit/user_folders.h"
