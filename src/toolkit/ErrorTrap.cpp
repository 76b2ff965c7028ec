// SPDX-License-Identifier: MIT
#include "toolkit/ErrorTrap.h"

// Debug messages only, and those off by default: nothing is logged unless the user asks.
Q_LOGGING_CATEGORY(filesLog, "quorvane.files", QtInfoMsg)
