#include "script/action_list.h"
