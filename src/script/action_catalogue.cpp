#include "script/action_catalogue.h"
