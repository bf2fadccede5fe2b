// Moved to core/network (the client reads and renews its tokens there). Kept so that branches
// written before the move still build; include core/network/auth_session.h instead.
#pragma once

#include "core/network/auth_session.h"
